// The page frame and the escaping: the block between the frame's lines, unescaped,
// gives back the report exactly, and holds no markup of its own. Read as UTF-8, the
// block is ASCII and its character references give back the report's characters.

#include "FuzzCommon.h"
#include "report/LineList.h"
#include "report/Page.h"
#include "support/EscapeHtml.h"
#include "support/PageModel.h"

namespace {

// Undoes the escaping in one pass from left to right, so text it has put out is not read again:
// "&amp;lt;" gives "&lt;", not "<". It accepts decimal references and three named ones; another
// "&" fails the check at the end.
std::string unescape(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        if (s[i] != '&') {
            out += s[i++];
        } else if (s.substr(i, 2) == "&#") {
            const std::size_t end = s.find(';', i);
            // At least one digit and at most seven: in "&#1114111;" the semicolon is 9 past the
            // "&". Seven digits cannot overflow ch.
            FUZZ_CHECK(end != std::string_view::npos && end > i + 2 && end - i < 10);
            char32_t ch = 0;
            for (std::size_t k = i + 2; k < end; ++k) {
                FUZZ_CHECK(s[k] >= '0' && s[k] <= '9');
                ch = ch * 10 + static_cast<char32_t>(s[k] - '0');
            }
            // The mask rejects the last two code points of each plane, such as U+FFFE and U+1FFFF.
            FUZZ_CHECK(ch >= 0xA0 && ch <= 0x10FFFF && (ch & 0xFFFE) != 0xFFFE);
            report::appendUtf8(out, ch);
            i = end + 1;
        } else if (s.substr(i, 5) == "&amp;") {
            out += '&';
            i += 5;
        } else if (s.substr(i, 4) == "&lt;") {
            out += '<';
            i += 4;
        } else {
            FUZZ_CHECK(s.substr(i, 4) == "&gt;");
            out += '>';
            i += 4;
        }
    }
    return out;
}

void checkPage(const std::string& text, report::Encoding encoding) {
    const report::LineList report(text, encoding);
    const bool endsWithBreak = text.empty() || report.trailingBreak();
    const std::string out = classicPage(report);

    std::string opening;
    for (const auto line : report::kPageOpening) {
        opening.append(line).append("\r\n");
    }
    std::string closing;
    for (const auto line : report::kPageClosing) {
        // A text without a final break needs one before each closing line, and the page then ends
        // without one, like the text.
        closing.append(endsWithBreak ? std::string(line) + "\r\n" : "\r\n" + std::string(line));
    }
    // Checked first, since the subtractions below would wrap on a shorter page.
    FUZZ_CHECK(out.size() >= opening.size() + closing.size());
    FUZZ_CHECK(out.compare(0, opening.size(), opening) == 0);
    FUZZ_CHECK(out.compare(out.size() - closing.size(), closing.size(), closing) == 0);
    const std::string_view body =
        std::string_view(out).substr(opening.size(), out.size() - opening.size() - closing.size());
    FUZZ_CHECK(body.find_first_of("<>") == std::string_view::npos);
    FUZZ_CHECK(escapeHtml(text, encoding) == body);
    FUZZ_CHECK(report::LineList(out).count() == report::LineList(text).count() + 21);
    FUZZ_CHECK(out == classicPageModel(report));
    if (encoding == report::Encoding::Windows1252) {
        // High bytes must stand as they are here: a numeric reference would come back as two or
        // more UTF-8 bytes.
        FUZZ_CHECK(unescape(body) == text);
        return;
    }
    for (const char c : body) {
        FUZZ_CHECK(static_cast<unsigned char>(c) < 0x80);
    }
    // The text may be malformed UTF-8, so characters are compared, not bytes, after modelShown
    // maps each expected one.
    std::u32string shown = utf8Characters(text);
    for (char32_t& ch : shown) {
        ch = modelShown(ch);
    }
    FUZZ_CHECK(utf8Characters(unescape(body)) == shown);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // checkPage compares the unescaped body with this text, so breaks are normalized before either
    // reading.
    const std::string text = report::normalizeBreaks(asView(data, size));
    checkPage(text, report::Encoding::Windows1252);
    checkPage(text, report::Encoding::Utf8);
    return 0;
}
