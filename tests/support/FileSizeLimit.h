#pragma once

#include <csignal>
#include <optional>
#include <sys/resource.h>

// For its lifetime a write past `bytes` fails with EFBIG instead of ending the process:
// SIGXFSZ is ignored and the file-size limit lowered (left alone without `bytes`).
class FileSizeLimit {
  public:
    explicit FileSizeLimit(std::optional<rlim_t> bytes) : previous_(std::signal(SIGXFSZ, SIG_IGN)) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        if (bytes) {
            rlimit small = saved_;
            small.rlim_cur = *bytes;
            ::setrlimit(RLIMIT_FSIZE, &small);
        }
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    void (*previous_)(int);
    rlimit saved_{};
};
