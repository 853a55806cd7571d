#pragma once

#include "LineList.h"

#include <array>
#include <string>
#include <string_view>

namespace report {

extern const std::array<std::string_view, 14> kPageOpening;
extern const std::array<std::string_view, 7> kPageClosing;

// The report's text made safe inside the page's preformatted block: &, < and > become
// entities. Windows-1252 bytes stay as they are, for the page's declared charset. Each
// UTF-8 character from U+0080 up becomes a decimal character reference, which every
// browser shows right whatever the charset (a byte that is not UTF-8 gives U+FFFD's).
std::string escapeHtml(std::string_view text, Encoding encoding = Encoding::Windows1252);

// Puts the page frame around the report in place: the fourteen opening lines above it,
// the seven closing lines appended, the report's own text escaped in its encoding. The frame joins
// the report as inserting and appending lines would, so a report without a final break gives a page
// that ends in "</html>" without one.
void WrapPage(LineList& report);

// The page name proposed for a report: the file name's extension replaced by "html",
// or ".html" added when the name has none (a leading dot starts no extension).
// The folder part never changes. The empty path gives "html".
std::string DefaultPageName(std::string_view path);

} // namespace report
