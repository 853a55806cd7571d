/*
 * Answers questions about files by path and flushes a folder to disk.
 */
#include "report/SafeSave.h"

#include "report/Descriptors.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace report {

bool PageWouldReplaceReport(const std::string& page, const std::string& report) {
    if (page == report) {
        return true;
    }
    struct stat a {};
    struct stat b {};
    // Device and inode together identify a file, so a link to the report matches too; a page that
    // does not exist yet gives false.
    return ::stat(page.c_str(), &a) == 0 && ::stat(report.c_str(), &b) == 0 &&
           a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool fileExists(const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0;
}

void syncFolder(const std::string& folder) {
    const UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd) {
        ::fsync(fd.get());
    }
}

} // namespace report
