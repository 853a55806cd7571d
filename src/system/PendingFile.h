#pragma once

#include "system/BlockWriter.h"
#include "system/Descriptors.h"

#include <functional>
#include <string>
#include <utility>

namespace sys {

// writeFileAtomically in two steps, so that many pages can be written first and their
// flushes then overlap: `write` leaves the page complete but unflushed in a file of its own,
// not yet in place; finish flushes it and only then puts it in place. A page never
// finished leaves nothing behind. Each step throws as writeFileAtomically does.
class PendingFile {
  public:
    static PendingFile write(const std::string& path,
                             const std::function<void(BlockWriter&)>& write, bool replace = true);
    // The moved-from file no longer owns the temporary file, so only one removes it.
    PendingFile(PendingFile&& other) noexcept
        : path_(std::move(other.path_)), target_(std::move(other.target_)),
          dir_(std::move(other.dir_)), base_(std::move(other.base_)),
          tempName_(std::exchange(other.tempName_, {})), fd_(std::move(other.fd_)),
          replace_(other.replace_), replacing_(other.replacing_) {}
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

// From here on, SIGINT, SIGTERM and SIGHUP remove every page still under a temporary name
// and then end the program as the signal would: an interrupted run leaves none behind.
// Call before any thread starts: each inherits the signals held back, and one thread of
// this call's own waits for them. On Windows a killed run may leave a temporary page.
void removePendingPagesOnSignal();

} // namespace sys
