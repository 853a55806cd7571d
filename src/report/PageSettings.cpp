/*
 * Settles a page's title and where its heading first stands, then writes the page through the
 * frame or, without one, as the classic page. The title is worked out either way because the
 * caller gets it back; the heading is searched for only when a frame will use it. The language tag
 * check stands apart and looks at form alone.
 */
#include "report/PageSettings.h"

#include "report/ClassicPage.h"
#include "report/Cp1252.h"
#include "report/LineText.h"

#include <algorithm>

namespace report {
namespace {

// Where the heading's lines first stand in the report, each line whole.
std::optional<LineSpan> firstCopy(const LineList& report, const LineList& heading) {
    const std::size_t n = heading.count();
    if (n == 0 || n > report.count()) {
        return std::nullopt;
    }
    for (std::size_t at = 0; at + n <= report.count(); ++at) {
        std::size_t k = 0;
        while (k < n && report.line(at + k) == heading.line(k)) {
            ++k;
        }
        if (k == n) {
            return LineSpan{at, n};
        }
    }
    return std::nullopt;
}

} // namespace

std::string WritePage(const LineList& report, const PageSettings& settings, sys::BlockWriter& out) {
    const PageOutput put = [&out](std::string_view bytes) { out.put(bytes); };
    // A given title is taken as it is, even an empty one. Without a heading, the empty list sends
    // PageTitle straight to the report.
    std::string title = settings.title
                            ? *settings.title
                            : PageTitle(settings.heading ? *settings.heading : LineList(), report);
    if (!settings.frame) {
        WritePage(report, put);
        return title;
    }
    std::optional<LineSpan> first = settings.firstHeading;
    if (!first && settings.heading) {
        first = firstCopy(report, *settings.heading);
    }
    settings.frame->write(report, title, first, put, settings.lang, settings.updated);
    return title;
}

bool isLanguageTag(std::string_view tag) {
    const auto letter = [](char c) { return isAsciiLetter(c); };
    const auto alnum = [](char c) { return isAsciiLetter(c) || (c >= '0' && c <= '9'); };
    std::size_t part = 0;
    std::size_t at = 0;
    // Running up to and including the size gives an empty last part for "en-" and for an empty
    // tag, and an empty part does not fit.
    while (at <= tag.size()) {
        const std::size_t end = std::min(tag.find('-', at), tag.size());
        const std::string_view sub = tag.substr(at, end - at);
        const bool fits =
            part == 0
                ? sub.size() >= 2 && sub.size() <= 3 && std::all_of(sub.begin(), sub.end(), letter)
                : !sub.empty() && sub.size() <= 8 && std::all_of(sub.begin(), sub.end(), alnum);
        if (!fits) {
            return false;
        }
        ++part;
        at = end + 1;
    }
    return tag.size() <= 35;
}

std::string PageTitle(const LineList& heading, const LineList& report) {
    // The report's lines are tried only when the heading has no line with text.
    for (const LineList* list : {&heading, &report}) {
        for (std::size_t i = 0; i < list->count(); ++i) {
            const std::string_view line = trimmedBlanks(list->line(i));
            if (!line.empty()) {
                std::string title;
                for (std::size_t k = 0; k < line.size();) {
                    const auto b = static_cast<unsigned char>(line[k]);
                    // The report's encoding is used for the heading's line as well, so both lists
                    // must share it.
                    if (report.encoding() == Encoding::Windows1252) {
                        appendUtf8(title, cp1252ToUnicode(b));
                        ++k;
                    } else {
                        const Utf8Char c = decodeUtf8(line.substr(k));
                        appendUtf8(title, c.ch);
                        k += c.length;
                    }
                }
                return title;
            }
        }
    }
    return {};
}

} // namespace report
