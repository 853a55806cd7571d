#pragma once

#include "Console.h"
#include "LineList.h"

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
    std::string headerFileName;
    std::optional<LineRange> headerLines;
    bool autoHeader = false;
    bool once = false;
    bool force = false;
    bool quiet = false;
    bool verbose = false;
};

// One report and where its page goes ("-": standard input / output).
struct Job {
    std::string report;
    std::string page;
};

// Converts one report into its page. Warnings and --verbose lines go to the console.
// Throws Failure or report::ReportError.
void convertOne(const Job& job, const Settings& settings, Console& console);

} // namespace cli
