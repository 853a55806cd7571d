#pragma once

#include "Console.h"
#include "LineList.h"
#include "Page.h"

#include <cstddef>
#include <optional>
#include <string>

namespace cli {

// A failure the user must hear about; the message is printed as it stands.
struct Failure {
    std::string message;
};

struct LineRange {
    std::size_t first; // from 1
    std::size_t last;
};

std::optional<LineRange> parseRange(const std::string& text);

// What every report of one run is converted with.
struct Settings {
    std::optional<report::LineList> headerFile;
    std::optional<LineRange> headerLines;
    bool autoHeader = false;
    bool once = false;
    bool force = false;
    bool quiet = false;
    bool verbose = false;
    report::Reading reading = report::Reading::Guess;
    // The page's frame when not the classic one, and its title when not the report's.
    std::optional<report::PageTemplate> frame;
    std::optional<std::string> title;
};

// One report and where its page goes ("-": standard input / output).
struct Job {
    std::string report;
    std::string page;
};

// Converts one report into its page. Warnings (a NUL that ended the report's text) and
// --verbose lines (how the report was read) go to the console.
// Throws Failure or report::ReportError.
void convertOne(const Job& job, const Settings& settings, Console& console);

} // namespace cli
