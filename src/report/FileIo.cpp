/*
 * Saves a page by filling a temporary file in the target's own folder, flushing it and only then
 * giving it the target's name, so a reader meets the old page or the whole new one. A small guard
 * object owns the temporary file until that moment and clears it away when a step throws. The
 * order is fixed: write, set the mode, flush, close, rename, flush the folder. The huge-page
 * advice stands apart from this path.
 */
#include "FileIo.h"

#include "Errors.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace report {

void adviseLargeBuffer(void* data, std::size_t bytes) {
    constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    // Only whole 2 MiB blocks inside the buffer are advised: the start rounds up and the end down.
    // A 6 MiB buffer at 3 MiB gives 4 to 8 MiB; a 2 MiB one there gives nothing.
    const std::uintptr_t first = (begin + kHuge - 1) & ~(kHuge - 1);
    const std::uintptr_t last = (begin + bytes) & ~(kHuge - 1);
    if (last > first) {
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    }
}

void writeAll(int fd, std::string_view data) {
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Zero counts as failure too, since retrying without progress could loop forever.
        if (n <= 0) {
            throw EWriteError();
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

namespace {

std::string tempNameFor(const std::string& dir, const std::string& base) {
    static std::atomic<unsigned long> counter{0};
    // The process id keeps a forked child, which inherits the seed and counter, from repeating its
    // parent's names.
    static const unsigned long seed = std::random_device{}();
    char tag[40];
    std::snprintf(tag, sizeof tag, ".%lx%lx.tmp", seed ^ static_cast<unsigned long>(::getpid()),
                  counter.fetch_add(1));
    // Keep the name inside NAME_MAX even for a long page name.
    return dir + "/." + base.substr(0, 200) + tag;
}

// Cleans up on every exit, thrown or not. An fd of -1 or an empty path means that part is no
// longer its concern.
struct TempFile {
    std::string path;
    int fd = -1;
    ~TempFile() {
        if (fd >= 0) {
            ::close(fd);
        }
        if (!path.empty()) {
            ::unlink(path.c_str());
        }
    }
};

} // namespace

void writeFileAtomically(const std::string& path, std::string_view data, bool replace) {
    std::string target = path;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* resolved = ::realpath(path.c_str(), nullptr)) {
            target = resolved;
            std::free(resolved);
        }
    }
    bool replacing = false;
    mode_t oldMode = 0;
    if (::stat(target.c_str(), &st) == 0) {
        // An early refusal for replace false; the final rename checks again for a file that
        // appeared meanwhile.
        if (!S_ISREG(st.st_mode) || !replace) {
            throw EFCreateError(path);
        }
        replacing = true;
        oldMode = st.st_mode & 07777;
    }

    const auto slash = target.rfind('/');
    const std::string dir =
        slash == std::string::npos ? "." : target.substr(0, slash == 0 ? 1 : slash);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    if (base.empty()) {
        throw EFCreateError(path);
    }

    TempFile tmp;
    for (int attempt = 0; attempt < 100 && tmp.fd < 0; ++attempt) {
        std::string name = tempNameFor(dir, base);
        // O_EXCL makes a taken name fail with EEXIST, the one error worth another name.
        tmp.fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (tmp.fd >= 0) {
            tmp.path = std::move(name);
        } else if (errno != EEXIST) {
            break;
        }
    }
    if (tmp.fd < 0) {
        throw EFCreateError(path);
    }

    writeAll(tmp.fd, data);
    // The umask may have narrowed the mode at creation, so the old one is set explicitly.
    if (replacing && ::fchmod(tmp.fd, oldMode) != 0) {
        throw EFCreateError(path);
    }
    if (::fsync(tmp.fd) != 0) {
        throw EWriteError();
    }
    const int fd = tmp.fd;
    // Given up before closing, so the destructor cannot close the same number twice.
    tmp.fd = -1;
    if (::close(fd) != 0) {
        throw EWriteError();
    }
    if (replace) {
        if (::rename(tmp.path.c_str(), target.c_str()) != 0) {
            throw EFCreateError(path);
        }
    } else if (::renameat2(AT_FDCWD, tmp.path.c_str(), AT_FDCWD, target.c_str(),
                           RENAME_NOREPLACE) != 0) {
        // File systems without the no-replace rename still refuse to link over a file.
        if ((errno != EINVAL && errno != ENOSYS) || ::link(tmp.path.c_str(), target.c_str()) != 0) {
            throw EFCreateError(path);
        }
        ::unlink(tmp.path.c_str());
    }
    // The temporary name is gone, so the destructor has nothing to unlink.
    tmp.path.clear();
    // Make the rename itself durable; a failure here cannot lose the page any more.
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

} // namespace report
