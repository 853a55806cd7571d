#pragma once

#include "system/Errors.h"

#include <cstddef>
#include <mutex>
#include <string>

namespace cli {

// Standard error shared by the worker threads: every message goes out as one whole
// line, and on a terminal one progress line is kept below them.
class Console {
  public:
    // progress: keep a progress line for `total` reports (only on a terminal).
    Console(bool progress, std::size_t total);

    // Says text (see say) above the progress line.
    void message(const std::string& text);
    // Writes text to standard output whole, kept apart from the progress line. Throws
    // sys::EWriteError.
    void output(const std::string& text);
    void started(const std::string& report);
    void finished();
    // Removes the progress line for good.
    void close();

  private:
    void clearLocked();
    void drawLocked();

    std::mutex mutex_;
    bool progress_;
    std::size_t total_;
    std::size_t done_ = 0;
    std::string current_;
    bool shown_ = false;
};

// Writes the bytes to standard error, whole, ignoring failures (nowhere left to tell).
void writeErr(const std::string& bytes);

// Prints "rpt2html: " and text as one line on standard error, control bytes shown
// printable (a file name may hold an escape sequence).
void say(const std::string& text);

} // namespace cli
