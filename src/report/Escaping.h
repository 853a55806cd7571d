#pragma once

#include "report/Encoding.h"

#include <functional>
#include <string>
#include <string_view>

namespace report {

// Where a page goes as it is made: its bytes, piece by piece and in order.
using PageOutput = std::function<void(std::string_view)>;

// How a page shows the report's text: which bytes it escapes and what its letters become.
enum class Escaping {
    Bytes,      // &, < and >; every other byte as it stands (a Windows-1252 page)
    References, // &, < and >; UTF-8 letters from U+0080 up as decimal references
    Utf8,       // &, < and >; the text as UTF-8 from the report's encoding, and a control
                // other than the tab, LF, FF and CR as U+FFFD
    Utf8Quotes, // as Utf8, and both quotes too, for text a frame puts in an attribute
};

// What a page shows for a character: U+FFFD for a C1 control or a noncharacter, else the
// character itself.
char32_t shownAs(char32_t ch);

// Writes text, in `encoding`, to `out` escaped as `how` says. A decimal character
// reference shows right in every browser whatever the page's charset (a byte that is not
// UTF-8 gives U+FFFD's). A C1 control (U+0080 to U+009F), whose reference browsers show as a
// Windows-1252 letter, and a noncharacter (U+FFFE, U+FFFF and the like) show as U+FFFD, in
// every page.
void escapeTo(std::string_view text, Escaping how, Encoding encoding, const PageOutput& out);

} // namespace report
