#include "system/Descriptors.h"

#include "system/DeviceNames.h"
#include "system/Errors.h"
#include "system/windows/System.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <io.h>

namespace sys {

using windows::handleOf;
using windows::systemError;

namespace {

[[noreturn]] void throwOpenError(const std::string& path, DWORD error) {
    throw EFOpenError(path, systemError(error));
}

// A device's name in any folder, with any extension, opens the device: the reason says so
// rather than what the device answers (a console waits for its keyboard, AUX is missing).
void refuseDevice(const std::string& path) {
    const std::string device = deviceNamed(path);
    if (!device.empty()) {
        throw EFOpenError(path, device + " is a device on Windows, not a file");
    }
}

bool isConsole(HANDLE handle) {
    DWORD mode = 0;
    // GetConsoleMode succeeds on console handles and fails on files and pipes, which makes it the
    // test.
    return handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode) != 0;
}

} // namespace

// Returns 0 when nothing is held, otherwise the result of _close, so that a caller can notice a
// close that failed.
int UniqueFd::reset() {
    return fd_ >= 0 ? ::_close(release()) : 0;
}

void secureStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        // The answer is -1 for a closed descriptor and -2 for a standard one with no stream behind
        // it; both are filled with NUL.
        if (::_get_osfhandle(fd) >= 0) {
            continue;
        }
        const int opened = ::_open("NUL", fd == 0 ? _O_RDONLY : _O_WRONLY);
        if (opened < 0 || (opened != fd && ::_dup2(opened, fd) != 0)) {
            std::abort(); // nothing safe to write messages or pages to
        }
        // When _open already returned the wanted number there is no spare, and closing it would
        // empty the place just filled.
        if (opened != fd) {
            ::_close(opened);
        }
    }
}

bool isTerminal(int fd) {
    // Only a console that takes the terminal's control sequences: the progress line is
    // drawn with them.
    DWORD mode = 0;
    return ::GetConsoleMode(handleOf(fd), &mode) != 0 &&
           (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

// Returns 0 where fd is no console. The window's edges are inclusive, hence the 1: Left 0 and
// Right 119 make 120 columns.
unsigned terminalColumns(int fd) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (::GetConsoleScreenBufferInfo(handleOf(fd), &info) == 0) {
        return 0;
    }
    return static_cast<unsigned>(std::max(0, info.srWindow.Right - info.srWindow.Left + 1));
}

UniqueFd openForReading(const std::string& path) {
    // A folder opens too, so that it is refused as a folder rather than as a denied file.
    const HANDLE handle =
        windows::openFile(path, GENERIC_READ, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        refuseDevice(path);
        throwOpenError(path, error);
    }
    if (::GetFileType(handle) != FILE_TYPE_DISK && !deviceNamed(path).empty()) {
        ::CloseHandle(handle);
        refuseDevice(path);
    }
    UniqueFd fd(windows::descriptorFor(handle, false));
    if (!fd) {
        throw EFOpenError(path, std::make_error_code(std::errc::too_many_files_open));
    }
    return fd;
}

UniqueFd openRegularFile(const std::string& path) {
    // Opened first and examined through the descriptor, so the file checked is the very one that
    // will be read, even if the name is given to another meanwhile.
    UniqueFd fd = openForReading(path);
    const FileStatus st = statusOf(fd.get());
    if (st.error) {
        throw EFOpenError(path, st.error);
    }
    if (st.directory) {
        throw EFOpenError(path, std::make_error_code(std::errc::is_a_directory));
    }
    if (!st.regular) {
        throw EFOpenError(path, ::GetFileType(handleOf(fd.get())) == FILE_TYPE_PIPE
                                    ? "a named pipe: reading it waits for another program"
                                    : "not a regular file: reading it may wait or never end");
    }
    return fd;
}

FileStatus statusOf(int fd) {
    const HANDLE handle = handleOf(fd);
    if (handle == INVALID_HANDLE_VALUE) {
        return FileStatus{std::make_error_code(std::errc::bad_file_descriptor)};
    }
    // Streams come back with no error and with neither directory nor regular set, which is what
    // openRegularFile refuses them by.
    if (::GetFileType(handle) != FILE_TYPE_DISK) {
        return FileStatus{}; // a pipe or a console: a stream
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileInformationByHandle(handle, &info) == 0) {
        return FileStatus{systemError(::GetLastError())};
    }
    const bool directory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // The size arrives in two 32-bit halves: high 1 and low 5 make 4294967301 bytes.
    return FileStatus{
        {}, directory, !directory, (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow};
}

std::size_t readSome(int fd, char* into, std::size_t room, const std::string& name) {
    DWORD got = 0;
    // ReadFile counts in 32 bits, so one call asks for at most 1 GiB. A shorter result is no sign
    // of the end; only 0 is, for a room above 0.
    const auto want = static_cast<DWORD>(std::min<std::size_t>(room, std::size_t{1} << 30));
    if (::ReadFile(handleOf(fd), into, want, &got, nullptr) == 0) {
        const DWORD error = ::GetLastError();
        // The writer of a pipe has closed it: the end of the text.
        if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) {
            return 0;
        }
        throw EFReadError(name, systemError(error));
    }
    return got;
}

std::size_t readAt(int fd, char* into, std::size_t room, std::uint64_t offset,
                   const std::string& name) {
    // The offset travels in two halves: 0x100000010 gives Offset 0x10 and OffsetHigh 1. On a
    // synchronous handle the read also moves the file position, unlike pread, so a later readSome
    // would go on from there.
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    const auto want = static_cast<DWORD>(std::min<std::size_t>(room, std::size_t{1} << 30));
    if (::ReadFile(handleOf(fd), into, want, &got, &at) == 0) {
        const DWORD error = ::GetLastError();
        // With an explicit offset, a read starting at or past the end fails with this error
        // instead of succeeding with 0 bytes.
        if (error == ERROR_HANDLE_EOF) {
            return 0;
        }
        throw EFReadError(name, systemError(error));
    }
    return got;
}

void writeAll(int fd, std::string_view data, const std::string& name) {
    const HANDLE handle = handleOf(fd);
    if (isConsole(handle)) {
        // A console shows UTF-16 whatever its code page.
        const std::wstring text = windows::widen(data);
        DWORD written = 0;
        if (!text.empty() && ::WriteConsoleW(handle, text.data(), static_cast<DWORD>(text.size()),
                                             &written, nullptr) == 0) {
            throw EWriteError(name, systemError(::GetLastError()));
        }
        return;
    }
    while (!data.empty()) {
        DWORD written = 0;
        const auto step =
            static_cast<DWORD>(std::min<std::size_t>(data.size(), std::size_t{1} << 30));
        if (::WriteFile(handle, data.data(), step, &written, nullptr) == 0) {
            throw EWriteError(name, systemError(::GetLastError()));
        }
        // A write that succeeds but takes nothing would leave data as it is and repeat this loop
        // forever.
        if (written == 0) {
            throw EWriteError(name, std::make_error_code(std::errc::io_error));
        }
        data.remove_prefix(written);
    }
}

void startWriteBack(int, std::uint64_t, std::uint64_t) {
    // Windows has no head start: FlushFileBuffers writes all of it before the page moves.
}

} // namespace sys
