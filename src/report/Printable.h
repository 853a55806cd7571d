#pragma once

#include <string>
#include <string_view>

namespace report {

// Text as a terminal or a message box can show it, for messages that quote a file name or
// a report's line: control bytes in caret notation ("^[" for escape, "^?" for delete), so
// that a name holding an escape sequence cannot drive the terminal. A tab stays.
std::string printable(std::string_view text);

} // namespace report
