#pragma once

// What the Windows files of the core share: the program's UTF-8 paths and texts as the
// system's UTF-16, the system's error messages, the handles behind descriptors.

#include <string>
#include <string_view>
#include <system_error>
#include <windows.h>

namespace sys::windows {

// UTF-8 to UTF-16 and back; a byte that is not UTF-8 becomes U+FFFD.
std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view wide);

// The system's own message for error (FormatMessageW), in UTF-8, without the final
// full stop and line break.
std::string systemMessage(DWORD error);

// A Windows error (GetLastError) as the core carries errors: its message the system's own,
// and equal to the portable condition that means the same (std::errc::file_exists for
// ERROR_FILE_EXISTS), for callers that ask what happened.
std::error_code systemError(DWORD error);

// The handle behind a C runtime descriptor; INVALID_HANDLE_VALUE when there is none.
HANDLE handleOf(int fd);

// A descriptor that owns handle, for reading (or writing); -1 on failure, the handle then
// closed.
int descriptorFor(HANDLE handle, bool forWriting);

// Opens path with CreateFileW.
HANDLE openFile(const std::string& path, DWORD access, DWORD disposition, DWORD flags = 0);

} // namespace sys::windows
