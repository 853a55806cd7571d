#pragma once

#include <string>

namespace report {

// The script that makes a reader's browser load the page again every `seconds` seconds
// for the newest results, keeping the reader's place: the address stays as it is (a
// #find= in it too), and the scroll, sideways in the report as well, is put back. A
// reload waits while the reader types, and while the page cannot be fetched.
std::string RefreshScript(unsigned seconds);

} // namespace report
