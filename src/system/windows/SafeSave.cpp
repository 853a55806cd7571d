/*
 * Tells whether a path and an open descriptor reach the same file by comparing volume serial
 * number and file index, so different spellings of a path, or two hard links, count as one.
 */
#include "system/SafeSave.h"

#include "system/windows/System.h"

namespace sys {

namespace {

std::optional<FileIdentity> identityOf(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (handle == INVALID_HANDLE_VALUE || ::GetFileInformationByHandle(handle, &info) == 0) {
        return std::nullopt;
    }
    return FileIdentity{info.dwVolumeSerialNumber,
                        (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

} // namespace

std::optional<FileIdentity> identityOf(const std::string& path) {
    // Access 0 is enough to query a file's information, and FILE_FLAG_BACKUP_SEMANTICS lets a
    // folder be opened too.
    const HANDLE handle = windows::openFile(path, 0, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
    if (handle == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    const auto identity = identityOf(handle);
    ::CloseHandle(handle);
    return identity;
}

bool PageWouldReplaceInput(const std::string& page, int fd) {
    const auto file = identityOf(page);
    // Without the test of file, two failed lookups would match, since empty optionals compare
    // equal.
    return file && file == identityOf(windows::handleOf(fd));
}

bool fileExists(const std::string& path) {
    return ::GetFileAttributesW(windows::widen(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

void syncFolder(const std::string&) {
    // Each page was moved into place with MOVEFILE_WRITE_THROUGH: its name is on the disk.
}

} // namespace sys
