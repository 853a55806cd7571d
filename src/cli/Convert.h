#pragma once

#include "cli/Console.h"
#include "report/LineList.h"
#include "report/LineSpan.h"
#include "report/Page.h"
#include "system/Errors.h"
#include "system/PendingFile.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace cli {

// A number written in decimal digits alone: no sign, no spaces, nothing after it.
std::optional<std::size_t> parseNumber(std::string_view text);
// "FIRST-LAST", two such numbers with 0 < FIRST <= LAST, counting from 1: those lines.
std::optional<report::LineSpan> parseRange(std::string_view text);

// What every report of one run is converted with.
struct Settings {
    // A heading file's text, kept as bytes: each report builds its own line list from it,
    // in the report's own encoding, so the threads share nothing that changes when read.
    struct Text {
        std::string bytes;
        report::Encoding encoding;
    };
    std::optional<Text> headerFile;
    std::string headerFileName;
    std::optional<report::LineSpan> headerLines;
    bool autoHeader = false;
    // Print what the heading removal would take, and write no page.
    bool dryRun = false;
    bool once = false;
    bool force = false;
    bool quiet = false;
    bool verbose = false;
    report::Reading reading = report::Reading::Guess;
    // The page's frame when not the classic one, and its title when not the report's.
    std::optional<report::PageTemplate> frame;
    std::optional<std::string> title;
    // The modern page's and the index's language tag.
    std::string lang = "en";
    // A live page (--refresh): a frame's page shows when it was written.
    bool live = false;
};

// One report and where its page goes ("-": standard input / output).
struct Job {
    std::string report;
    std::string page;
    // The report already open, read instead of opening it by name; -1: open it.
    int fd = -1;
};

// Converts one report into its page; with settings.dryRun, prints what would go instead
// (on standard output, through the console) and writes nothing. Warnings (a NUL that ended
// the report's text) and --verbose lines (how the report was read, the heading found) go to
// the console. A page bound for a file is left written and unflushed, not yet in place: the
// caller finishes it. Nothing is returned for a page that went to standard output, or for
// a dry run. Throws sys::ReportError. `title`, when given,
// receives the page's title; `removed` how many copies of the heading went.
std::optional<sys::PendingFile> convertUnfinished(const Job& job, const Settings& settings,
                                                  Console& console, std::string* title = nullptr,
                                                  std::size_t* removed = nullptr);

} // namespace cli
