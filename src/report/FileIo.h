#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace report {

// Asks the system to back a large buffer with huge pages before it is first touched:
// a report-sized buffer otherwise costs tens of thousands of page faults.
void adviseLargeBuffer(void* data, std::size_t bytes);

// Writes all of data to fd, retrying short writes. Throws EWriteError.
void writeAll(int fd, std::string_view data);

// Replaces (or creates) the file at path with data so that a failure at any point
// leaves the old file as it was and no partial file behind. A new file gets the mode a
// plain create gives (0666 less the umask); a replaced file keeps its mode. A symbolic
// link stays a link: the file it names is replaced. With replace false an existing file
// is never replaced, not even one that appears while the page is written. Throws
// EFCreateError or EWriteError.
void writeFileAtomically(const std::string& path, std::string_view data, bool replace = true);

} // namespace report
