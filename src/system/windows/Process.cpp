#include "system/Process.h"

#include "system/Descriptors.h"
#include "system/Paths.h"
#include "system/windows/System.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#include <thread>

namespace sys {

void prepareProcess() {
    secureStandardDescriptors();
    // Pages and messages go out byte for byte, with the same line breaks as on Linux.
    for (const int fd : {kStandardInput, kStandardOutput, kStandardError}) {
        ::_setmode(fd, _O_BINARY);
    }
    // What the C runtime prints (the help) is UTF-8; the core's own messages reach a console
    // as UTF-16 (writeAll). The console is the user's: as it was once the program ends.
    static const UINT codePage = ::GetConsoleOutputCP();
    ::SetConsoleOutputCP(CP_UTF8);
    // A console that takes the terminal's control sequences shows the progress line.
    static const HANDLE err = ::GetStdHandle(STD_ERROR_HANDLE);
    static DWORD mode = 0;
    if (::GetConsoleMode(err, &mode) != 0) {
        ::SetConsoleMode(err, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    }
    std::atexit([] {
        if (codePage != 0) {
            ::SetConsoleOutputCP(codePage);
        }
        if (mode != 0) {
            ::SetConsoleMode(err, mode);
        }
    });
}

void keepFreedMemory() {
    // Windows' heap keeps freed memory for the process as it is.
}

namespace {

void addExpanded(const std::string& name, std::vector<std::string>& args) {
    const std::size_t nameStart = fileNameStart(name);
    if (name.find_first_of("*?", nameStart) == std::string::npos) {
        args.push_back(name);
        return;
    }
    std::vector<std::string> found;
    WIN32_FIND_DATAW entry{};
    const HANDLE search = ::FindFirstFileW(windows::widen(name).c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
                found.push_back(name.substr(0, nameStart) + windows::narrow(entry.cFileName));
            }
        } while (::FindNextFileW(search, &entry) != 0);
        ::FindClose(search);
    }
    if (found.empty()) {
        args.push_back(name);
        return;
    }
    std::sort(found.begin(), found.end());
    args.insert(args.end(), found.begin(), found.end());
}

} // namespace

std::vector<std::string> commandLineArguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide == nullptr) {
        return std::vector<std::string>(argv, argv + argc);
    }
    std::vector<std::string> args;
    for (int i = 0; i < count; ++i) {
        args.push_back(windows::narrow(wide[i]));
    }
    ::LocalFree(wide);
    return args;
}

std::vector<std::string> expandWildcards(const std::vector<std::string>& names) {
    std::vector<std::string> expanded;
    for (const std::string& name : names) {
        addExpanded(name, expanded);
    }
    return expanded;
}

unsigned usableProcessors() {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) != 0 && process != 0) {
        return static_cast<unsigned>(std::popcount(static_cast<unsigned long long>(process)));
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

// Windows has no signals to keep away from a thread.
std::thread quietThread(std::function<void()> body) {
    return std::thread(std::move(body));
}

} // namespace sys
