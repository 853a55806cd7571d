#pragma once

#include <cstddef>

namespace sys {

// Asks the system to back a large buffer with huge pages before it is first touched:
// a report-sized buffer otherwise costs tens of thousands of page faults.
void adviseLargeBuffer(void* data, std::size_t bytes);

} // namespace sys
