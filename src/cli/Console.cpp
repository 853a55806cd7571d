/*
 * Keeps one progress line on standard error from mixing with messages and output written by
 * several threads. The public calls take the mutex, then use the Locked helpers, which expect it
 * held. A message or output erases the line, writes its text and draws the line again; after
 * close, messages still go out but no line returns.
 */
#include "cli/Console.h"

#include "report/Printable.h"
#include "system/Descriptors.h"

namespace cli {

namespace {

std::size_t terminalWidth() {
    // Zero columns become 80, so the caller's unsigned subtraction of 1 cannot wrap.
    const unsigned columns = sys::terminalColumns(sys::kStandardError);
    return columns > 0 ? columns : 80;
}

} // namespace

void writeErr(const std::string& bytes) {
    try {
        sys::writeAll(sys::kStandardError, bytes, "standard error");
    } catch (const sys::ReportError&) {
        // Nowhere left to tell.
    }
}

void say(const std::string& text) {
    writeErr("rpt2html: " + report::printable(text) + "\n");
}

Console::Console(bool progress, std::size_t total)
    : progress_(progress && total > 1 && sys::isTerminal(sys::kStandardError)), total_(total) {}

void Console::message(const std::string& text) {
    const std::lock_guard lock(mutex_);
    clearLocked();
    say(text);
    drawLocked();
}

void Console::output(const std::string& text) {
    const std::lock_guard lock(mutex_);
    clearLocked();
    // If this throws, the progress line stays erased until the next draw.
    sys::writeAll(sys::kStandardOutput, text, "standard output");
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
    // With no line drawn, no escape codes reach a redirected standard error.
    if (shown_) {
        writeErr("\r\033[K");
        shown_ = false;
    }
}

void Console::drawLocked() {
    if (!progress_) {
        return;
    }
    std::string text = "rpt2html: " + std::to_string(done_) + "/" + std::to_string(total_) + " " +
                       report::printable(current_);
    // A line longer than the terminal wraps, and "\r" would then redraw only its end.
    const std::size_t width = terminalWidth() - 1;
    // At 80 columns, the text is cut to 79 bytes.
    if (text.size() > width) {
        text.resize(width);
    }
    writeErr("\r" + text + "\033[K");
    shown_ = true;
}

} // namespace cli
