#pragma once

// The pages told plainly, as a reference for the page writer, which streams them: the
// classic frame put around the report by inserting and appending its lines, the report's
// text escaped one character at a time.

#include "report/Cp1252.h"
#include "report/LineList.h"
#include "report/Page.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A character as the page shows it: a C1 control or a noncharacter as U+FFFD.
inline char32_t modelShown(char32_t ch) {
    return (ch >= 0x80 && ch <= 0x9F) || (ch >= 0xFDD0 && ch <= 0xFDEF) || (ch & 0xFFFE) == 0xFFFE
               ? U'\uFFFD'
               : ch;
}

// The report's text in the classic page's block: &, < and > as entities; a Windows-1252
// report's other bytes as they are, a UTF-8 report's letters as decimal references.
inline std::string modelEscaped(std::string_view text, report::Encoding encoding) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '&' || c == '<' || c == '>') {
            out += c == '&' ? "&amp;" : c == '<' ? "&lt;" : "&gt;";
            ++i;
        } else if (encoding == report::Encoding::Windows1252 ||
                   static_cast<unsigned char>(c) < 0x80) {
            out += c;
            ++i;
        } else {
            const report::Utf8Char u = report::decodeUtf8(text.substr(i));
            out += "&#" + std::to_string(static_cast<std::uint32_t>(modelShown(u.ch))) + ";";
            i += u.length;
        }
    }
    return out;
}

// The report's text as a frame's page holds it: UTF-8, &, < and > as entities, and with
// `quotes` (in an attribute value) both quotes too.
inline std::string modelFramed(std::string_view text, report::Encoding encoding, bool quotes) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        char32_t ch = 0;
        if (encoding == report::Encoding::Windows1252) {
            ch = report::cp1252ToUnicode(static_cast<unsigned char>(text[i]));
            ++i;
        } else {
            const report::Utf8Char u = report::decodeUtf8(text.substr(i));
            ch = u.ch;
            i += u.length;
        }
        switch (ch) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += quotes ? "&quot;" : "\"";
            break;
        case '\'':
            out += quotes ? "&#39;" : "'";
            break;
        default:
            report::appendUtf8(out, modelShown(ch));
        }
    }
    return out;
}

// The classic page of a report: the fourteen opening lines inserted above its escaped
// text and the seven closing lines appended, as line lists join lines.
inline std::string classicPageModel(const report::LineList& report) {
    report::LineList page(modelEscaped(report.text(), report.encoding()));
    for (std::size_t j = 0; j < report::kPageOpening.size(); ++j) {
        page.insert(j, report::kPageOpening[j]);
    }
    for (const std::string_view line : report::kPageClosing) {
        page.append(line);
    }
    return page.text();
}

// A frame's page, collected whole.
inline std::string framedPage(const report::PageTemplate& frame, const report::LineList& report,
                              std::string_view title,
                              std::optional<report::LineSpan> firstHeading = std::nullopt) {
    std::string page;
    frame.write(report, title, firstHeading, [&page](std::string_view bytes) { page += bytes; });
    return page;
}

// The classic page as the page writer streams it, collected whole.
inline std::string classicPage(const report::LineList& report) {
    std::string page;
    report::WritePage(report, [&page](std::string_view bytes) { page += bytes; });
    return page;
}
