#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace report {

// Owns one open file descriptor and closes it when it goes.
class UniqueFd {
  public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { reset(); }

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // Closes the descriptor now; returns close's result (0 when there was none).
    int reset();

  private:
    int fd_ = -1;
};

// Opens /dev/null on any of standard input, output and error that is closed, so that
// no file the program opens later takes their place and receives its messages. Call
// first thing in main.
void secureStandardDescriptors();

// Asks the system to back a large buffer with huge pages before it is first touched:
// a report-sized buffer otherwise costs tens of thousands of page faults.
void adviseLargeBuffer(void* data, std::size_t bytes);

// Writes all of data to fd, retrying short writes. Throws EWriteError naming `name`.
void writeAll(int fd, std::string_view data, const std::string& name);

// Whether saving a page to `page` would overwrite the file `report` (the same name, a
// link to it, another name of it): the page must never cost the report its only copy.
bool PageWouldReplaceReport(const std::string& page, const std::string& report);

// Replaces (or creates) the file at path with data so that a failure at any point
// leaves the old file as it was and no partial file behind; where the file system
// allows, the page is an unnamed file until complete, so even a killed run leaves
// nothing. A new file gets the mode a plain create gives (0666 less the umask); a
// replaced file keeps its mode. A symbolic link stays a link: the file it names is
// replaced, but only where following it is safe; a link in a world-writable sticky
// folder (such as /tmp) that belongs neither to the user nor to the folder's owner is
// refused, as the kernel's protected_symlinks rule would. With replace false an existing
// file is never replaced, not even one that appears while the page is written. Throws
// EFCreateError or EWriteError.
void writeFileAtomically(const std::string& path, std::string_view data, bool replace = true);

} // namespace report
