#include "system/PendingFile.h"

#include "system/Errors.h"
#include "system/Paths.h"
#include "system/SafeSave.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <pthread.h>
#include <random>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace sys {

namespace {

// Follows the links at path one by one, as opening it would, and refuses one that the
// kernel's protected_symlinks rule would not follow, whatever the kernel's setting:
// anyone may plant a link in /tmp, pointing at a file of the user's.
void refuseUnsafeLinks(const std::string& path) {
    std::string current = path;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat link {};
        if (::lstat(current.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) {
            return;
        }
        const std::string folder = folderOf(current);
        struct stat in {};
        const bool shared = ::stat(folder.c_str(), &in) == 0 && (in.st_mode & S_ISVTX) != 0 &&
                            (in.st_mode & S_IWOTH) != 0;
        if (shared && link.st_uid != ::geteuid() && link.st_uid != in.st_uid) {
            throw EFCreateError(path, fromErrno(EACCES),
                                "a symbolic link of another user's in a shared folder; not "
                                "followed");
        }
        char to[4096];
        const ssize_t n = ::readlink(current.c_str(), to, sizeof to);
        if (n <= 0 || static_cast<std::size_t>(n) == sizeof to) {
            return;
        }
        current = to[0] == '/' ? std::string(to, static_cast<std::size_t>(n))
                               : folder + "/" + std::string(to, static_cast<std::size_t>(n));
    }
}

// The pages under a temporary name at this moment. A name is given and entered here under
// one lock, and the signal's thread takes that lock for good before it removes them: no
// name can appear that it does not see.
struct TemporaryNames {
    std::mutex mutex;
    std::set<std::string> names;
};

TemporaryNames& temporaryNames() {
    // Never destroyed: a signal may come while the program's statics are being destroyed.
    static auto* names = new TemporaryNames;
    return *names;
}

// Runs give(name), which creates the file `name` and returns 0 or an error number, and
// enters the name when it did.
int giveTemporaryName(const std::string& name, const std::function<int(const std::string&)>& give) {
    TemporaryNames& temporary = temporaryNames();
    const std::lock_guard lock(temporary.mutex);
    const int error = give(name);
    if (error == 0) {
        temporary.names.insert(name);
    }
    return error;
}

void forgetTemporaryName(const std::string& name) {
    TemporaryNames& temporary = temporaryNames();
    const std::lock_guard lock(temporary.mutex);
    temporary.names.erase(name);
}

std::string tempNameFor(const std::string& dir, const std::string& base) {
    static std::atomic<unsigned long> counter{0};
    static const unsigned long seed = std::random_device{}();
    char tag[40];
    std::snprintf(tag, sizeof tag, ".%lx%lx.tmp", seed ^ static_cast<unsigned long>(::getpid()),
                  counter.fetch_add(1));
    // Keep the name inside NAME_MAX even for a long page name.
    return dir + "/." + base.substr(0, 200) + tag;
}

// Gives the unnamed file fd the name `name`; returns 0 or the system's error number.
int linkUnnamed(int fd, const std::string& name) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        return 0;
    }
    const int error = errno;
    // Without /proc, a process allowed to may link the descriptor itself.
    if (error == ENOENT && ::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) {
        return 0;
    }
    return error;
}

// Renames `from` over `to`, or with replace false links it there only if `to` does not
// exist, atomically. Returns 0 or the system's error number.
int moveIntoPlace(const std::string& from, const std::string& to, bool replace) {
    if (replace) {
        return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
    }
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    // File systems without the no-replace rename still refuse to link over a file.
    if (errno != EINVAL && errno != ENOSYS) {
        return errno;
    }
    if (::link(from.c_str(), to.c_str()) != 0) {
        return errno;
    }
    ::unlink(from.c_str());
    return 0;
}

} // namespace

PendingFile::~PendingFile() {
    if (!tempName_.empty()) {
        ::unlink(tempName_.c_str());
        forgetTemporaryName(tempName_);
    }
}

void removePendingPagesOnSignal() {
    sigset_t stop;
    sigemptyset(&stop);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        // One the program was started ignoring (a background job's SIGINT) stays ignored.
        struct sigaction now {};
        if (::sigaction(signal, nullptr, &now) == 0 && now.sa_handler != SIG_IGN) {
            sigaddset(&stop, signal);
        }
    }
    ::pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    std::thread([stop] {
        int signal = 0;
        while (::sigwait(&stop, &signal) != 0) {
        }
        TemporaryNames& temporary = temporaryNames();
        temporary.mutex.lock(); // for good: no page takes a temporary name from now on
        for (const std::string& name : temporary.names) {
            ::unlink(name.c_str());
        }
        // Ended by the signal itself, so that the shell sees why.
        std::signal(signal, SIG_DFL);
        sigset_t one;
        sigemptyset(&one);
        sigaddset(&one, signal);
        ::pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
        ::raise(signal);
        ::_exit(128 + signal);
    }).detach();
}

PendingFile PendingFile::write(const std::string& path,
                               const std::function<void(BlockWriter&)>& write, bool replace) {
    refuseUnsafeLinks(path);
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
        if (S_ISDIR(st.st_mode)) {
            throw EFCreateError(path, fromErrno(EISDIR));
        }
        if (!S_ISREG(st.st_mode)) {
            throw EFCreateError(path, "not a regular file");
        }
        if (!replace) {
            throw EFCreateError(path, fromErrno(EEXIST));
        }
        replacing = true;
        oldMode = st.st_mode & 07777;
    }

    const std::string dir = folderOf(target);
    const std::string base = target.substr(fileNameStart(target));
    if (base.empty()) {
        throw EFCreateError(path, fromErrno(EISDIR));
    }

    PendingFile page;
    page.path_ = path;
    page.replace_ = replace;
    page.replacing_ = replacing;
    // An unnamed file where the file system has them; else a hidden name beside the page.
    UniqueFd fd(::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    const bool unnamed = static_cast<bool>(fd);
    if (!unnamed && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        throw EFCreateError(path, fromErrno(errno));
    }
    int error = 0;
    for (int attempt = 0; !fd && attempt < 100; ++attempt) {
        std::string name = tempNameFor(dir, base);
        error = giveTemporaryName(name, [&fd](const std::string& temporary) {
            fd = UniqueFd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
            return fd ? 0 : errno;
        });
        if (fd) {
            page.tempName_ = std::move(name);
        } else if (error != EEXIST) {
            break;
        }
    }
    if (!fd) {
        throw EFCreateError(path, fromErrno(error));
    }

    BlockWriter out(fd.get(), path, true);
    write(out);
    out.flush();
    if (replacing && ::fchmod(fd.get(), oldMode) != 0) {
        throw EFCreateError(path, fromErrno(errno));
    }
    // Start on the disk now: whoever finishes the page finds less left to wait for.
    ::sync_file_range(fd.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
    page.fd_ = std::move(fd);
    page.target_ = std::move(target);
    page.dir_ = dir;
    page.base_ = base;
    return page;
}

void PendingFile::finish(bool syncItsFolder) {
    const std::string& path = path_;
    const std::string& target = target_;
    const std::string& dir = dir_;
    const bool replace = replace_;
    const bool replacing = replacing_;
    UniqueFd fd = std::move(fd_);
    if (::fsync(fd.get()) != 0) {
        throw EWriteError(path, fromErrno(errno));
    }

    if (tempName_.empty()) {
        // A new page is linked straight into place; linking never replaces a file.
        int error = replacing ? EEXIST : linkUnnamed(fd.get(), target);
        if (error == EEXIST && replace) {
            // Replacing needs a rename, and a rename needs a name.
            for (int attempt = 0; error == EEXIST && attempt < 100; ++attempt) {
                std::string name = tempNameFor(dir, base_);
                error = giveTemporaryName(name, [&fd](const std::string& temporary) {
                    return linkUnnamed(fd.get(), temporary);
                });
                if (error == 0) {
                    tempName_ = std::move(name);
                }
            }
            if (error == 0) {
                error = moveIntoPlace(tempName_, target, true);
            }
        }
        if (error != 0) {
            throw EFCreateError(path, fromErrno(error));
        }
    } else {
        if (fd.reset() != 0) {
            throw EWriteError(path, fromErrno(errno));
        }
        if (const int error = moveIntoPlace(tempName_, target, replace); error != 0) {
            throw EFCreateError(path, fromErrno(error));
        }
    }
    forgetTemporaryName(tempName_);
    tempName_.clear();
    if (syncItsFolder) {
        syncFolder(dir);
    }
}

} // namespace sys
