/*
 * Waits on one poll for two things: SIGINT or SIGTERM through a signalfd, and files written in the
 * watched folders through inotify. start comes first, since it opens both descriptors; add and
 * remove then handle folders by watch number, wait sleeps until something is readable, and
 * stopAsked and events take out what has come. Without kernel events the inotify descriptor stays
 * empty and wait is a timer that a signal cuts short. The free functions look at single files and
 * folders: state, real path, lease, names.
 */
#include "system/FolderWatch.h"

#include "system/Errors.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sys {

std::optional<std::string> FolderWatch::unavailable() {
    return std::nullopt;
}

FolderWatch::~FolderWatch() = default;

std::optional<std::string> FolderWatch::start(bool kernelEvents) {
    // The signals are blocked before the signalfd is made: one left unblocked would take its usual
    // action, ending the program, instead of waiting to be read. The mask is the calling thread's,
    // and threads started later inherit it.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    ::sigprocmask(SIG_BLOCK, &stop, nullptr);
    signals_ = UniqueFd(::signalfd(-1, &stop, SFD_CLOEXEC | SFD_NONBLOCK));
    // A writer opening a report we are reading breaks our lease with a signal; the writer
    // waits for us instead, and we need not hear of it.
    std::signal(SIGIO, SIG_IGN);
    if (!signals_) {
        return "cannot watch for SIGINT: " + fromErrno(errno).message();
    }
    if (kernelEvents) {
        notify_ = UniqueFd(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
        if (!notify_) {
            return "cannot watch for changes: " + fromErrno(errno).message();
        }
    }
    return std::nullopt;
}

std::optional<int> FolderWatch::add(const std::string& folder, std::string& failure) {
    // Without kernel events -1 stands for the folder; this is no failure, which is an empty result
    // with the reason in failure.
    if (!notify_) {
        return -1;
    }
    const int wd = ::inotify_add_watch(notify_.get(), folder.c_str(),
                                       IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE_SELF |
                                           IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK);
    if (wd < 0) {
        // Kept at once, as building the message may change errno before the test for ENOSPC.
        const int error = errno;
        failure = fromErrno(error).message() +
                  (error == ENOSPC ? " (the system's limit fs.inotify.max_user_watches)" : "");
        return std::nullopt;
    }
    return wd;
}

void FolderWatch::remove(int folder) {
    if (notify_) {
        ::inotify_rm_watch(notify_.get(), folder);
    }
}

// Never blocks, the descriptor being non-blocking, and takes the signal it finds: a second call
// gives true only if another is pending.
bool FolderWatch::stopAsked() {
    signalfd_siginfo info{};
    return ::read(signals_.get(), &info, sizeof info) == static_cast<ssize_t>(sizeof info);
}

FolderWatch::Woken FolderWatch::wait(int timeoutMs) {
    // Signals stand first so that a count of 1 leaves inotify out.
    pollfd fds[2] = {{signals_.get(), POLLIN, 0}, {notify_.get(), POLLIN, 0}};
    const int ready = ::poll(fds, notify_ ? 2 : 1, timeoutMs);
    if (ready < 0 && errno != EINTR) {
        failure_ = fromErrno(errno).message();
        return Woken::Failed;
    }
    // A wait broken by a signal (EINTR) also counts as Ready, so Ready does not promise that there
    // is an event to read.
    return ready == 0 ? Woken::TimedOut : Woken::Ready;
}

std::vector<FolderWatch::Event> FolderWatch::events() {
    std::vector<Event> events;
    if (!notify_) {
        return events;
    }
    alignas(inotify_event) char buffer[64 * 1024];
    ssize_t n;
    // Reads until the queue is empty, when the non-blocking read fails; anything left would make
    // the next wait return at once.
    while ((n = ::read(notify_.get(), buffer, sizeof buffer)) > 0) {
        for (const char* at = buffer; at < buffer + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            // len counts the name with its padding, so the next event starts aligned; it is 0
            // where there is no name.
            at += sizeof(inotify_event) + event->len;
            if (event->mask & IN_Q_OVERFLOW) {
                // The queue overflowed and events were dropped, for no folder in particular, hence
                // -1: the caller can no longer rely on events alone.
                events.push_back({Event::Kind::Lost, -1, {}});
            } else if (event->mask & (IN_IGNORED | IN_MOVE_SELF)) {
                if (event->mask & IN_MOVE_SELF) {
                    // A folder moved away is still watched where it went.
                    ::inotify_rm_watch(notify_.get(), event->wd);
                }
                // Removing a watch brings an IN_IGNORED of its own, so a folder moved away is
                // reported twice, and remove leads here too. A deleted folder comes by its
                // IN_IGNORED; IN_DELETE_SELF has no name and is passed over.
                events.push_back({Event::Kind::FolderGone, event->wd, {}});
            } else if (event->len > 0 && !(event->mask & IN_ISDIR)) {
                events.push_back({Event::Kind::Written, event->wd, event->name});
            }
        }
    }
    return events;
}

std::optional<FileState> fileState(const std::string& path, std::string* failure) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (failure != nullptr) {
            *failure = fromErrno(errno).message();
        }
        return std::nullopt;
    }
    const auto ns = [](const timespec& t) {
        // Seconds and nanoseconds in one number: 2 s and 5 ns give 2000000005.
        return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
    };
    return FileState{{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)},
                     static_cast<std::uint64_t>(st.st_size),
                     ns(st.st_mtim),
                     ns(st.st_ctim)};
}

// Empty when the path cannot be resolved, for instance because nothing is there.
std::string realPath(const std::string& path) {
    std::string real;
    if (char* resolved = ::realpath(path.c_str(), nullptr)) {
        real = resolved;
        std::free(resolved);
    }
    return real;
}

UniqueFd openWithoutWaiting(const std::string& path, std::error_code& error) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    error = fd ? std::error_code() : fromErrno(errno);
    return fd;
}

bool isFileAt(int fd, const std::string& path) {
    return PageWouldReplaceInput(path, fd);
}

// A descriptor whose status cannot be had counts as regular.
bool isRegularFile(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) != 0 || S_ISREG(st.st_mode);
}

ReadLease takeReadLease(int fd) {
    if (::fcntl(fd, F_SETLEASE, F_RDLCK) == 0) {
        return ReadLease::Held;
    }
    // A read lease is refused with EAGAIN while the file is open for writing; other errors mean
    // that no lease can be had here.
    return errno == EAGAIN ? ReadLease::OpenForWriting : ReadLease::Unavailable;
}

std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            // Links, and entries whose type the file system does not tell (DT_UNKNOWN), are kept,
            // so a name here may still be a folder's. A folder that cannot be opened gives no
            // names.
            if (entry->d_type != DT_DIR) {
                names.emplace_back(entry->d_name);
            }
        }
        ::closedir(dir);
    }
    return names;
}

} // namespace sys
