/*
 * Identifies files by device and inode instead of by name, tests for existence, and flushes
 * folders to disk.
 */
#include "system/SafeSave.h"

#include "system/Descriptors.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sys {

namespace {

FileIdentity identityOf(const struct stat& st) {
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

} // namespace

std::optional<FileIdentity> identityOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return std::nullopt;
    }
    return identityOf(st);
}

// True also when page reaches the open file through a link or another spelling; false if page does
// not exist yet.
bool PageWouldReplaceInput(const std::string& page, int fd) {
    struct stat in {};
    const auto file = identityOf(page);
    return file && ::fstat(fd, &in) == 0 && *file == identityOf(in);
}

bool fileExists(const std::string& path) {
    // access follows links, so a dangling link counts as absent.
    return ::access(path.c_str(), F_OK) == 0;
}

void syncFolder(const std::string& folder) {
    const UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd) {
        ::fsync(fd.get());
    }
}

} // namespace sys
