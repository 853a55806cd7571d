#include "system/PendingFile.h"

#include "system/Errors.h"
#include "system/Paths.h"
#include "system/SafeSave.h"
#include "system/windows/System.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <random>
#include <utility>

namespace sys {

using windows::systemError;
using windows::widen;

namespace {

[[noreturn]] void throwCreateError(const std::string& path, DWORD error) {
    throw EFCreateError(path, systemError(error));
}

// The file a link (a symbolic link or a junction on the way) finally names, so that the
// page replaces that file and the link stays; path itself where it names no link.
std::string linkTarget(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesW(widen(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        return path;
    }
    const HANDLE handle = windows::openFile(path, 0, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
    if (handle == INVALID_HANDLE_VALUE) {
        return path;
    }
    std::wstring name(MAX_PATH, L'\0');
    DWORD n = ::GetFinalPathNameByHandleW(handle, name.data(), static_cast<DWORD>(name.size()),
                                          FILE_NAME_NORMALIZED);
    if (n >= name.size()) {
        name.resize(n);
        n = ::GetFinalPathNameByHandleW(handle, name.data(), static_cast<DWORD>(name.size()),
                                        FILE_NAME_NORMALIZED);
    }
    ::CloseHandle(handle);
    if (n == 0 || n >= name.size()) {
        return path;
    }
    name.resize(n);
    return windows::narrow(name);
}

std::string tempNameFor(const std::string& dir, const std::string& base) {
    static std::atomic<unsigned long> counter{0};
    static const unsigned long seed = std::random_device{}();
    char tag[40];
    std::snprintf(tag, sizeof tag, ".%lx%lx.tmp", seed ^ ::GetCurrentProcessId(),
                  counter.fetch_add(1));
    // Keep the name inside the 255 characters a folder entry may have.
    std::string name = ".";
    name.append(base, 0, 200).append(tag);
    return inFolder(dir, name);
}

} // namespace

PendingFile::~PendingFile() {
    if (!tempName_.empty()) {
        fd_.reset();
        ::DeleteFileW(widen(tempName_).c_str());
    }
}

PendingFile PendingFile::write(const std::string& path,
                               const std::function<void(BlockWriter&)>& write, bool replace) {
    const std::string target = linkTarget(path);
    bool replacing = false;
    if (const DWORD attributes = ::GetFileAttributesW(widen(target).c_str());
        attributes != INVALID_FILE_ATTRIBUTES) {
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            throw EFCreateError(path, std::make_error_code(std::errc::is_a_directory));
        }
        if (!replace) {
            throw EFCreateError(path, std::make_error_code(std::errc::file_exists));
        }
        replacing = true;
    }
    const std::size_t nameStart = fileNameStart(target);
    const std::string base = target.substr(nameStart);
    if (base.empty()) {
        throw EFCreateError(path, std::make_error_code(std::errc::is_a_directory));
    }

    PendingFile page;
    page.path_ = path;
    page.replace_ = replace;
    page.replacing_ = replacing;
    page.dir_ = folderOf(target);
    // Written beside the page, so that moving it into place never copies it across drives.
    HANDLE handle = INVALID_HANDLE_VALUE;
    DWORD error = ERROR_FILE_EXISTS;
    for (int attempt = 0; handle == INVALID_HANDLE_VALUE && attempt < 100; ++attempt) {
        std::string name = tempNameFor(page.dir_, base);
        handle = windows::openFile(name, GENERIC_WRITE, CREATE_NEW, FILE_ATTRIBUTE_NORMAL);
        if (handle != INVALID_HANDLE_VALUE) {
            page.tempName_ = std::move(name);
        } else if ((error = ::GetLastError()) != ERROR_FILE_EXISTS) {
            break;
        }
    }
    if (handle == INVALID_HANDLE_VALUE) {
        throwCreateError(path, error);
    }
    page.fd_ = UniqueFd(windows::descriptorFor(handle, true));
    if (!page.fd_) {
        throw EFCreateError(path, std::make_error_code(std::errc::too_many_files_open));
    }
    BlockWriter out(page.fd_.get(), path);
    write(out);
    out.flush();
    page.target_ = target;
    page.base_ = base;
    return page;
}

void PendingFile::finish(bool) {
    if (::FlushFileBuffers(windows::handleOf(fd_.get())) == 0) {
        throw EWriteError(path_, systemError(::GetLastError()));
    }
    if (fd_.reset() != 0) {
        throw EWriteError(path_, std::make_error_code(std::errc::io_error));
    }
    // Without replace the move fails when a file has appeared in the meantime. Write-through:
    // the move is on the disk when it returns, so no folder needs flushing afterwards.
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace_ ? MOVEFILE_REPLACE_EXISTING : 0);
    if (::MoveFileExW(widen(tempName_).c_str(), widen(target_).c_str(), flags) == 0) {
        throwCreateError(path_, ::GetLastError());
    }
    tempName_.clear();
}

void removePendingPagesOnSignal() {}

} // namespace sys
