#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

namespace sys {

// Owns one open file descriptor and closes it when it goes.
class UniqueFd {
  public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = other.release();
        }
        return *this;
    }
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

// The standard descriptors.
inline constexpr int kStandardInput = 0;
inline constexpr int kStandardOutput = 1;
inline constexpr int kStandardError = 2;

// Opens /dev/null on any of standard input, output and error that is closed, so that
// no file the program opens later takes their place and receives its messages. Call
// first thing in main.
void secureStandardDescriptors();

// Whether fd is a terminal that a person reads.
bool isTerminal(int fd);
// The width of the terminal at fd in characters; 0 when it cannot be told.
unsigned terminalColumns(int fd);

// Opens path for reading. Throws EFOpenError.
UniqueFd openForReading(const std::string& path);

// Opens a report that can be read to its end without waiting: a regular file. A named
// pipe waits for its writer and a terminal for its user, so anything else is refused
// (EFOpenError saying why), and the refusal itself never waits.
UniqueFd openRegularFile(const std::string& path);

// What an open descriptor is. error is the system's error when it could not be told.
struct FileStatus {
    std::error_code error;
    bool directory = false;
    bool regular = false;
    std::uint64_t size = 0; // of a regular file
};
FileStatus statusOf(int fd);

// Reads what is there, up to room bytes; 0 at the end. Throws EFReadError naming `name`.
std::size_t readSome(int fd, char* into, std::size_t room, const std::string& name);

// Reads until `room` bytes are in or the input ends, as a pipe hands over far less at a
// time; how many came, fewer only at the end. Throws EFReadError naming `name`.
inline std::size_t readFull(int fd, char* into, std::size_t room, const std::string& name) {
    std::size_t got = 0;
    while (got < room) {
        const std::size_t n = readSome(fd, into + got, room - got, name);
        if (n == 0) {
            break;
        }
        got += n;
    }
    return got;
}

// Reads what is there from byte `offset` of a file on, up to room bytes, wherever the
// descriptor stands (it may move); 0 at the end. Throws EFReadError naming `name`.
std::size_t readAt(int fd, char* into, std::size_t room, std::uint64_t offset,
                   const std::string& name);

// Writes all of data to fd, retrying short writes. Throws EWriteError naming `name`.
void writeAll(int fd, std::string_view data, const std::string& name);

// Starts writing [from, from + length) of the file to the disk without waiting for it
// (length 0: to the end). Only a head start: a file system that cannot loses nothing.
void startWriteBack(int fd, std::uint64_t from, std::uint64_t length);

} // namespace sys
