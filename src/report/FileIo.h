#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace report {

// Owns one open file descriptor and closes it when it goes.
class UniqueFd {
  public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { reset(); }

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // Closes the descriptor now; returns close's result (0 when there was none).
    int reset();

  private:
    int fd_ = -1;
};

// Opens a report that can be read to its end without waiting: a regular file. A named
// pipe waits for its writer and a terminal for its user, so anything else is refused
// (EFOpenError saying why), and the refusal itself never waits.
UniqueFd openRegularFile(const std::string& path);

// Opens /dev/null on any of standard input, output and error that is closed, so that
// no file the program opens later takes their place and receives its messages. Call
// first thing in main.
void secureStandardDescriptors();

// Asks the system to back a large buffer with huge pages before it is first touched:
// a report-sized buffer otherwise costs tens of thousands of page faults.
void adviseLargeBuffer(void* data, std::size_t bytes);

// The first bytes of a file, at most limit + 1 of them, so that the caller sees whether
// it is larger than `limit`. Throws EFOpenError with the system's reason (a folder gives
// EISDIR).
std::string readFileUpTo(const std::string& path, std::size_t limit);

// Writes all of data to fd, retrying short writes. Throws EWriteError naming `name`.
void writeAll(int fd, std::string_view data, const std::string& name);

// Writes a page's pieces to a descriptor in large writes: small pieces gather in a
// buffer, a large one goes straight from where it lies. With `writeBack`, each few
// megabytes written are handed to the disk at once, so that the flush at the end finds
// little left to do. Throws EWriteError naming `name`.
class BlockWriter {
  public:
    BlockWriter(int fd, const std::string& name, bool writeBack = false);
    BlockWriter(const BlockWriter&) = delete;
    BlockWriter& operator=(const BlockWriter&) = delete;

    void put(std::string_view bytes);
    // Writes what is gathered; call it before the descriptor is flushed or closed.
    void flush();

  private:
    void send(std::string_view bytes);

    int fd_;
    const std::string& name_;
    bool writeBack_;
    std::uint64_t written_ = 0;
    std::uint64_t handedOver_ = 0; // bytes already handed to the disk
    std::string& buffer_;
    std::size_t used_ = 0;
};

// Whether saving a page to `page` would overwrite the file `report` (the same name, a
// link to it, another name of it): the page must never cost the report its only copy.
bool PageWouldReplaceReport(const std::string& page, const std::string& report);
// The same for a report read from the open descriptor `fd` (standard input).
bool PageWouldReplaceInput(const std::string& page, int fd);

// Which file a path names, for telling two names of one file apart; nothing when the
// file does not exist.
struct FileIdentity {
    std::uint64_t device;
    std::uint64_t inode;
    auto operator<=>(const FileIdentity&) const = default;
};
std::optional<FileIdentity> identityOf(const std::string& path);

// Replaces (or creates) the file at path with data so that a failure at any point
// leaves the old file as it was and no partial file behind; where the file system
// allows, the page is an unnamed file until complete, so even a killed run leaves
// nothing. A new file gets the mode a plain create gives (0666 less the umask); a
// replaced file keeps its mode. A symbolic link stays a link: the file it names is
// replaced, but only where following it is safe; a link in a world-writable sticky
// folder (such as /tmp) that belongs neither to the user nor to the folder's owner is
// refused, as the kernel's protected_symlinks rule would. With replace false an existing
// file is never replaced, not even one that appears while the page is written. Throws
// EFCreateError or EWriteError.
void writeFileAtomically(const std::string& path, std::string_view data, bool replace = true);
// The same for a page written piece by piece: `write` puts its bytes into the writer.
void writeFileAtomically(const std::string& path, const std::function<void(BlockWriter&)>& write,
                         bool replace = true);

// Makes the names in a folder durable: a failure is not reported, as the files
// themselves are on disk by then.
void syncFolder(const std::string& folder);

// writeFileAtomically in two steps, so that many pages can be written first and their
// flushes then overlap: `write` leaves the page complete but unflushed in a file of its own,
// not yet in place; finish flushes it and only then puts it in place. A page never
// finished leaves nothing behind. Each step throws as writeFileAtomically does.
class PendingFile {
  public:
    static PendingFile write(const std::string& path,
                             const std::function<void(BlockWriter&)>& write, bool replace = true);
    PendingFile(PendingFile&& other) noexcept;
    PendingFile& operator=(PendingFile&&) = delete;
    ~PendingFile();

    // Call once. The page's new name is durable once its folder is flushed: here, or with
    // syncItsFolder false by the caller (syncFolder), once for many pages.
    void finish(bool syncItsFolder = true);
    const std::string& path() const { return path_; }
    const std::string& folder() const { return dir_; }

  private:
    PendingFile() = default;

    std::string path_;
    std::string target_; // the file that path names, its links followed
    std::string dir_;
    std::string base_;
    std::string tempName_; // empty while the page is an unnamed file
    UniqueFd fd_;
    bool replace_ = true;
    bool replacing_ = false;
};

} // namespace report
