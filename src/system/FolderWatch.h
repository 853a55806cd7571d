#pragma once

#include "system/Descriptors.h"
#include "system/SafeSave.h"

#include <cstdint>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace sys {

// What the watch of reports asks of the system: to be told of files written and closed
// (or moved in) in folders, and of SIGINT or SIGTERM, between pages rather than midway.
class FolderWatch {
  public:
    // Why folders cannot be watched on this system; nothing where they can.
    static std::optional<std::string> unavailable();

    FolderWatch() = default;
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;
    ~FolderWatch();

    // Holds SIGINT and SIGTERM back until stopAsked() reads them; with `kernelEvents`,
    // asks the kernel to tell of changes in the folders added. Returns what failed.
    std::optional<std::string> start(bool kernelEvents);

    // Watches `folder` (with kernel events); its number, or what failed in `failure`
    // (the reason alone, without the folder's name).
    std::optional<int> add(const std::string& folder, std::string& failure);
    void remove(int folder);

    // Whether SIGINT or SIGTERM came; each is told once.
    bool stopAsked();

    enum class Woken { Ready, TimedOut, Failed };
    // Waits for a signal or a kernel event, up to `timeoutMs` (-1: no limit).
    Woken wait(int timeoutMs);
    // The system's reason after Woken::Failed.
    std::string failure() const { return failure_; }

    struct Event {
        enum class Kind {
            Written,    // `name` in `folder` was written and closed, or moved in
            FolderGone, // `folder` was removed or moved away; it is watched no longer
            Lost,       // events were lost: anything may have changed
        };
        Kind kind;
        int folder = -1;
        std::string name;
    };
    // The kernel's events that have come, without waiting.
    std::vector<Event> events();

  private:
    UniqueFd signals_;
    UniqueFd notify_;
    std::string failure_;
};

// What polling compares: a report that keeps it for one interval is written.
struct FileState {
    FileIdentity id;
    std::uint64_t size = 0;
    std::int64_t modified = 0; // nanoseconds
    std::int64_t changed = 0;
    bool operator==(const FileState&) const = default;
};

// The file at `path` (links followed), or the system's reason in `failure`.
std::optional<FileState> fileState(const std::string& path, std::string* failure = nullptr);

// `path` with every link resolved; empty when it cannot be.
std::string realPath(const std::string& path);

// Opens `path` for reading without waiting on a named pipe or a lease; no descriptor, and
// the system's error in `error`, when it cannot.
UniqueFd openWithoutWaiting(const std::string& path, std::error_code& error);

// Whether the open `fd` is the file now at `path`.
bool isFileAt(int fd, const std::string& path);

// Whether the open `fd` is a regular file (not a folder, pipe or device); true when it
// cannot be told, for the reading to tell.
bool isRegularFile(int fd);

enum class ReadLease {
    Held,           // no one may open the file for writing until fd is closed
    OpenForWriting, // someone has it open for writing now
    Unavailable,    // the file system gives no leases: read it as it is
};
// Asks for a read lease on `fd`: what is read under it is a closed file, whole.
ReadLease takeReadLease(int fd);

// The names in `folder` that are not folders themselves (links included), unsorted.
std::vector<std::string> filesIn(const std::string& folder);

} // namespace sys
