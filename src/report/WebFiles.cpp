/*
 * Builds page text from its parts by plain string replacement.
 */
#include "report/WebFiles.h"

#include "report/LineText.h"

namespace report::web {

std::string inlined(std::string_view page, std::string_view link, std::string_view tag,
                    std::string_view content) {
    std::string element;
    element.append("<").append(tag).append(">\n").append(content);
    element.append("</").append(tag).append(">");
    std::string whole(page);
    // Replaces the first occurrence only. The link must be in the page: with npos, replace throws
    // std::out_of_range.
    whole.replace(whole.find(link), link.size(), element);
    return whole;
}

std::string withBreaks(std::string_view text) {
    std::string lines;
    // Room for one extra byte per 32 characters; with more breaks the string just grows.
    lines.reserve(text.size() + text.size() / 32);
    for (const char c : text) {
        if (c == '\n') {
            lines += kBreak;
        } else {
            lines += c;
        }
    }
    return lines;
}

} // namespace report::web
