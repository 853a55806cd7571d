#include "cli/Console.h"

#include "report/FileIo.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace cli {

namespace {

std::size_t terminalWidth() {
    winsize ws{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) {
        return ws.ws_col;
    }
    return 80;
}

} // namespace

void writeErr(const std::string& bytes) {
    try {
        report::writeAll(STDERR_FILENO, bytes, "standard error");
    } catch (const report::ReportError&) {
        // Nowhere left to tell.
    }
}

std::string messageFor(const report::ReportError& e) {
    return report::describe(e);
}

Console::Console(bool progress, std::size_t total)
    : progress_(progress && total > 1 && ::isatty(STDERR_FILENO) == 1), total_(total) {}

void Console::message(const std::string& text) {
    const std::lock_guard lock(mutex_);
    clearLocked();
    writeErr("rpt2html: " + text + "\n");
    drawLocked();
}

void Console::started(const std::string& report) {
    const std::lock_guard lock(mutex_);
    current_ = report;
    drawLocked();
}

void Console::finished() {
    const std::lock_guard lock(mutex_);
    ++done_;
    drawLocked();
}

void Console::close() {
    const std::lock_guard lock(mutex_);
    clearLocked();
    progress_ = false;
}

void Console::clearLocked() {
    if (shown_) {
        writeErr("\r\033[K");
        shown_ = false;
    }
}

void Console::drawLocked() {
    if (!progress_) {
        return;
    }
    std::string text =
        "rpt2html: " + std::to_string(done_) + "/" + std::to_string(total_) + " " + current_;
    // A line longer than the terminal wraps, and "\r" would then redraw only its end.
    const std::size_t width = terminalWidth() - 1;
    if (text.size() > width) {
        text.resize(width);
    }
    writeErr("\r" + text + "\033[K");
    shown_ = true;
}

} // namespace cli
