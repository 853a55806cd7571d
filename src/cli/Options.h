#pragma once

#include "cli/Convert.h"
#include "cli/Publish.h"

#include <CLI/CLI.hpp>

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace cli {

// What the command line gave, before it is checked and turned into Settings: the parser
// fills this alone, and the settings are made from it in one place (settingsFrom).
struct Arguments {
    std::vector<std::string> reports;
    std::string headerFile;
    std::string headerLines;
    std::string page;
    std::string folder;
    std::string frame;
    std::string title;
    std::string lang;
    std::string encoding;
    unsigned jobs = 0;
    bool index = false;
    bool autoHeader = false;
    bool once = false;
    bool dryRun = false;
    bool force = false;
    bool update = false;
    bool quiet = false;
    bool verbose = false;
    // Whether the option was given at all, even empty.
    const CLI::Option* headerFileOpt = nullptr;
    const CLI::Option* headerLinesOpt = nullptr;
    const CLI::Option* pageOpt = nullptr;
    const CLI::Option* folderOpt = nullptr;
    const CLI::Option* frameOpt = nullptr;
    const CLI::Option* titleOpt = nullptr;
    const CLI::Option* langOpt = nullptr;
    // Live results.
    bool watch = false;
    double poll = 0;
    unsigned refresh = 0;
    const CLI::Option* pollOpt = nullptr;
    const CLI::Option* refreshOpt = nullptr;
    // Publishing.
    std::string publish;
    std::string netrcFile;
    const CLI::Option* publishOpt = nullptr;
    const CLI::Option* netrcFileOpt = nullptr;
};

// The parser, its options bound to `args`, and its help.
void defineCommandLine(CLI::App& app, Arguments& args);

// Where --publish puts the pages, or why its address is wrong; nothing without --publish.
std::optional<std::variant<PublishTarget, std::string>> publishTarget(const Arguments& args);

// What is wrong with arguments that each parse, taken together; nothing when all is well.
std::optional<std::string> usageProblem(const Arguments& args);

// Prints `message` and the usage on standard error; returns a usage error's exit status.
int usageError(const std::string& message);

// What CLI11 found wrong, said as this program says it; returns the exit status.
int parseError(const CLI::App& app, const CLI::ParseError& e);

// The settings the command line asks for: the frame and the heading file are read, the
// output folder made. Prints the error and returns nothing when one fails.
std::optional<Settings> settingsFrom(const Arguments& args);

} // namespace cli
