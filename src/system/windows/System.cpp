/*
 * Converts text between UTF-8 and the UTF-16 of the Windows API, carries Windows error numbers in
 * a std::error_category, and ties handles to C runtime descriptors. In an error code,
 * WindowsCategory takes the message from systemMessage, while errnoFor serves comparisons with
 * portable conditions. Paths go through widen before openFile hands them to CreateFileW.
 */
#include "system/windows/System.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <io.h>

namespace sys::windows {

std::wstring widen(std::string_view utf8) {
    if (utf8.empty() || utf8.size() > INT_MAX) {
        // The API counts in int and treats a length of 0 as an error, so both cases end here with
        // an empty string.
        return {};
    }
    const int size = static_cast<int>(utf8.size());
    // Without a buffer the call returns the UTF-16 units needed; the length is explicit, so no
    // terminating null is counted. The bytes C3 89 give 1.
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), n);
    return wide;
}

std::string narrow(std::wstring_view wide) {
    if (wide.empty() || wide.size() > INT_MAX) {
        return {};
    }
    const int size = static_cast<int>(wide.size());
    const int n =
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), n, nullptr, nullptr);
    return utf8;
}

std::string systemMessage(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD n = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // When FormatMessageW fails, n is 0 and text stays null, so message is empty and the error's
    // number is returned below.
    std::wstring message(text != nullptr ? text : L"", n);
    ::LocalFree(text);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                                message.back() == L' ' || message.back() == L'.')) {
        message.pop_back();
    }
    if (message.empty()) {
        return "Windows error " + std::to_string(error);
    }
    return narrow(message);
}

namespace {

// The POSIX error number that means the same as error; 0 where none does.
int errnoFor(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
        return ENOENT;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return EACCES;
    case ERROR_WRITE_PROTECT:
        return EROFS;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_INVALID_NAME:
    case ERROR_DIRECTORY:
        return EINVAL;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    case ERROR_TOO_MANY_OPEN_FILES:
        return EMFILE;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
        return EPIPE;
    default:
        return 0;
    }
}

class WindowsCategory : public std::error_category {
  public:
    const char* name() const noexcept override { return "windows"; }
    std::string message(int error) const override {
        return systemMessage(static_cast<DWORD>(error));
    }
    // Comparing a code with a std::errc comes through here: ERROR_SHARING_VIOLATION becomes EACCES
    // and so equals permission_denied. An error without a counterpart keeps its own number and
    // this category, so it cannot match an errno value by chance.
    std::error_condition default_error_condition(int error) const noexcept override {
        const int same = errnoFor(static_cast<DWORD>(error));
        return same != 0 ? std::error_condition(same, std::generic_category())
                         : std::error_condition(error, *this);
    }
};

} // namespace

std::error_code systemError(DWORD error) {
    // Categories compare by address, so every code must refer to this one object.
    static const WindowsCategory category;
    return {static_cast<int>(error), category};
}

HANDLE handleOf(int fd) {
    return reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
}

int descriptorFor(HANDLE handle, bool forWriting) {
    // On success the descriptor owns the handle, and closing the descriptor closes both. _O_BINARY
    // keeps the runtime from translating line breaks.
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle),
                                     (forWriting ? _O_WRONLY : _O_RDONLY) | _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(handle);
    }
    return fd;
}

// The caller owns the returned handle; failure is INVALID_HANDLE_VALUE, not null.
HANDLE openFile(const std::string& path, DWORD access, DWORD disposition, DWORD flags) {
    // Others may read, write, rename and delete the file while it is open, as on Linux:
    // the timing program goes on writing the report it exports.
    return ::CreateFileW(widen(path).c_str(), access,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         disposition, flags, nullptr);
}

} // namespace sys::windows
