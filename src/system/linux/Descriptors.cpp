/*
 * Turns failed opens, reads and writes into exceptions that carry the file's name, while statusOf
 * hands its error back in the result. The throwing calls repeat through retryInterrupted when a
 * signal breaks in. secureStandardDescriptors has to run before other files are opened, or one of
 * them could land on descriptor 0, 1 or 2.
 */
#include "system/Descriptors.h"

#include "system/Errors.h"
#include "system/linux/Retry.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sys {

int UniqueFd::reset() {
    // Linux closes the descriptor even when close reports EINTR: never retry.
    return fd_ >= 0 ? ::close(release()) : 0;
}

void secureStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        // Only EBADF means closed. With just 1 closed, 0 is passed over, open gives 1, and 2 is
        // passed over.
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) {
            continue;
        }
        // The lowest free descriptor is this one, the ones below being open by now.
        const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened != fd) {
            std::abort(); // nothing safe to write messages or pages to
        }
    }
}

bool isTerminal(int fd) {
    return ::isatty(fd) == 1;
}

// Gives 0 where the width cannot be asked, as when fd is a pipe or a file.
unsigned terminalColumns(int fd) {
    winsize ws{};
    return ::ioctl(fd, TIOCGWINSZ, &ws) == 0 ? ws.ws_col : 0;
}

UniqueFd openForReading(const std::string& path) {
    UniqueFd fd(retryInterrupted([&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); }));
    if (!fd) {
        throw EFOpenError(path, fromErrno(errno));
    }
    return fd;
}

UniqueFd openRegularFile(const std::string& path) {
    // Without O_NONBLOCK, opening a named pipe waits until something opens it to write.
    UniqueFd fd(retryInterrupted(
        [&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY); }));
    if (!fd) {
        throw EFOpenError(path, fromErrno(errno));
    }
    struct stat st {};
    // Asked of the open descriptor, not the path, so the answer holds for the file that will be
    // read even if the name is given to another meanwhile.
    if (::fstat(fd.get(), &st) != 0) {
        throw EFOpenError(path, fromErrno(errno));
    }
    // Linux opens a folder for reading without complaint; the error would otherwise come only at
    // the first read.
    if (S_ISDIR(st.st_mode)) {
        throw EFOpenError(path, fromErrno(EISDIR));
    }
    if (!S_ISREG(st.st_mode)) {
        throw EFOpenError(path, S_ISFIFO(st.st_mode)
                                    ? "a named pipe: reading it waits for another program"
                                    : "not a regular file: reading it may wait or never end");
    }
    // A regular file never waits; reading it goes on as for any report.
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        throw EFOpenError(path, fromErrno(errno));
    }
    return fd;
}

FileStatus statusOf(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        return FileStatus{fromErrno(errno)};
    }
    return FileStatus{
        {}, S_ISDIR(st.st_mode), S_ISREG(st.st_mode), static_cast<std::uint64_t>(st.st_size)};
}

// May return fewer bytes than room; 0 means the end of the file.
std::size_t readSome(int fd, char* into, std::size_t room, const std::string& name) {
    const ssize_t n = retryInterrupted([&] { return ::read(fd, into, room); });
    if (n < 0) {
        throw EFReadError(name, fromErrno(errno));
    }
    return static_cast<std::size_t>(n);
}

// pread leaves the descriptor's own position alone, so it does not disturb readSome.
std::size_t readAt(int fd, char* into, std::size_t room, std::uint64_t offset,
                   const std::string& name) {
    const ssize_t n =
        retryInterrupted([&] { return ::pread(fd, into, room, static_cast<off_t>(offset)); });
    if (n < 0) {
        throw EFReadError(name, fromErrno(errno));
    }
    return static_cast<std::size_t>(n);
}

void writeAll(int fd, std::string_view data, const std::string& name) {
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        // write may take only a part: if 4 of 10 bytes go, p moves on by 4 and left falls to 6 for
        // the next turn.
        const ssize_t n = retryInterrupted([&] { return ::write(fd, p, left); });
        if (n <= 0) {
            // A write of 0 bytes sets no errno and could repeat forever, so it counts as EIO.
            throw EWriteError(name, fromErrno(n < 0 ? errno : EIO));
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

void startWriteBack(int fd, std::uint64_t from, std::uint64_t length) {
    ::sync_file_range(fd, static_cast<off_t>(from), static_cast<off_t>(length),
                      SYNC_FILE_RANGE_WRITE);
}

} // namespace sys
