#pragma once

#include <string>
#include <string_view>

// The page files in src/report/web/, each file's bytes as they stand there (lines end in
// LF), built into the program.
namespace report::web {

extern const std::string_view modernHtml;
extern const std::string_view modernCss;
extern const std::string_view modernJs;
extern const std::string_view indexHtml;
extern const std::string_view indexCss;

// page with the element `link` (a style sheet or script that a browser opens beside it)
// replaced by a `tag` element that holds `content`, so the page stands alone.
std::string inlined(std::string_view page, std::string_view link, std::string_view tag,
                    std::string_view content);

// text with each LF as a page's line break.
std::string withBreaks(std::string_view text);

} // namespace report::web
