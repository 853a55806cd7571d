#pragma once

#include <string>
#include <string_view>

namespace report {

// Text as a terminal or a message box can show it, for messages that quote a file name or
// a report's line: control bytes in caret notation ("^[" for escape, "^?" for delete), and
// C1 controls (bytes 0x80 to 0x9F outside a UTF-8 letter, and U+0080 to U+009F) as "M-"
// and the caret form ("M-^]" for 0x9D), so that a name holding an escape sequence cannot
// drive the terminal, not even an 8-bit one. A tab stays.
std::string printable(std::string_view text);

} // namespace report
