/*
 * Runs a child program on Windows with three pipes as its standard streams and returns its exit
 * status and both outputs. The arguments are widened from UTF-8 and quoted into one command line,
 * the child is started, and two threads empty its output pipes while the calling thread feeds it
 * the input. The order matters at the end: the input pipe is closed, the readers are joined, and
 * then the exit status is fetched.
 */
#pragma once

#include "system/Paths.h"

#include <string>
#include <thread>
#include <vector>
#include <windows.h>

struct RunResult {
    int status = -1; // exit status, or -1 when the program could not be started
    std::string out;
    std::string err;
};

namespace run_detail {

inline std::wstring widen(const std::string& utf8) {
    return sys::pathFromUtf8(utf8).wstring();
}

// One argument as the C runtime's parser of a command line reads it back.
inline std::wstring quoted(const std::wstring& arg) {
    // An empty argument is quoted too, as "" on the command line; left bare it would vanish and
    // shift the arguments after it.
    if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) {
        return arg;
    }
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are special to the parser just when a quote follows, so a run before a quote
        // is doubled and one more escapes the quote: one backslash and a quote become three
        // backslashes and a quote. Before another character the run is copied as it is.
        out.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    // A run at the end stands before the closing quote, so it is doubled: a folder ending in one
    // backslash gets two, and the quote still closes the argument.
    out.append(2 * backslashes, L'\\');
    return out + L"\"";
}

// Reads until ReadFile fails, which it does once the last write end of the pipe is closed and the
// pipe is empty.
inline void drain(HANDLE from, std::string& into) {
    char buf[65536];
    DWORD n = 0;
    while (::ReadFile(from, buf, sizeof buf, &n, nullptr) != 0 && n > 0) {
        into.append(buf, n);
    }
}

} // namespace run_detail

// Runs a program with arguments and standard input, collecting both outputs.
inline RunResult run(const std::vector<std::string>& args, const std::string& input = "",
                     const std::string& cwd = "") {
    using namespace run_detail;
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE in[2], out[2], err[2];
    if (!::CreatePipe(&in[0], &in[1], &inherit, 0) ||
        !::CreatePipe(&out[0], &out[1], &inherit, 0) ||
        !::CreatePipe(&err[0], &err[1], &inherit, 0)) {
        return {};
    }
    // The child gets only its own ends.
    ::SetHandleInformation(in[1], HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(out[0], HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(err[0], HANDLE_FLAG_INHERIT, 0);
    std::wstring line;
    for (const auto& a : args) {
        line += (line.empty() ? L"" : L" ") + quoted(widen(a));
    }
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = in[0];
    start.hStdOutput = out[1];
    start.hStdError = err[1];
    PROCESS_INFORMATION process{};
    const std::wstring folder = widen(cwd);
    // CreateProcessW may write into the command line, hence the modifiable line.data(). args.at(0)
    // throws for an empty list.
    const BOOL started =
        ::CreateProcessW(widen(args.at(0)).c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                         cwd.empty() ? nullptr : folder.c_str(), &start, &process);
    ::CloseHandle(in[0]);
    ::CloseHandle(out[1]);
    ::CloseHandle(err[1]);
    RunResult result;
    // Both outputs are read while the input is written; otherwise a child blocked on a full output
    // pipe would stop reading, and both sides would wait forever. When the start failed, the write
    // ends are closed already and the readers end at once.
    std::thread outReader(drain, out[0], std::ref(result.out));
    std::thread errReader(drain, err[0], std::ref(result.err));
    if (started) {
        DWORD written = 0;
        // WriteFile may take less than was offered, so the loop moves on by the count it reports.
        for (std::size_t at = 0; at < input.size(); at += written) {
            if (!::WriteFile(in[1], input.data() + at, static_cast<DWORD>(input.size() - at),
                             &written, nullptr)) {
                break; // the child stopped reading
            }
        }
    }
    ::CloseHandle(in[1]);
    outReader.join();
    errReader.join();
    ::CloseHandle(out[0]);
    ::CloseHandle(err[0]);
    if (started) {
        ::WaitForSingleObject(process.hProcess, INFINITE);
        DWORD status = 0;
        ::GetExitCodeProcess(process.hProcess, &status);
        result.status = static_cast<int>(status);
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
    }
    return result;
}
