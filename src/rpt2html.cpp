// rpt2html: turns a race report into the same HTML page the window saves.

#include "DeleteHeaders.h"
#include "Errors.h"
#include "LineList.h"
#include "Page.h"

#include <CLI/CLI.hpp>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kUsage =
    "usage: rpt2html [--header-file FILE | --header-lines FIRST-LAST] [--once] [-o PAGE] [-f] "
    "REPORT";

struct Options {
    std::string report;
    std::string page;
    std::string headerFile;
    std::string headerLines;
    bool once = false;
    bool force = false;
};

// A failure the user must hear about; the message is printed as it stands.
struct Failure {
    std::string message;
};

struct LineRange {
    std::size_t first; // from 1
    std::size_t last;
};

std::optional<LineRange> parseRange(const std::string& text) {
    std::size_t first = 0;
    std::size_t last = 0;
    char dash = 0;
    int used = 0;
    if (std::sscanf(text.c_str(), "%zu%c%zu%n", &first, &dash, &last, &used) != 3 || dash != '-' ||
        static_cast<std::size_t>(used) != text.size() || text.find_first_of("+ ") != std::string::npos ||
        first == 0 || last < first) {
        return std::nullopt;
    }
    return LineRange{first, last};
}

bool sameFile(const std::string& a, const std::string& b) {
    if (a == b) {
        return true;
    }
    struct stat sa {};
    struct stat sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

report::LineList headerFromLines(const report::LineList& rep, LineRange range,
                                 const std::string& reportName) {
    if (range.last > rep.count()) {
        throw Failure{"header lines " + std::to_string(range.first) + "-" +
                      std::to_string(range.last) + " lie beyond the end of " + reportName + " (" +
                      std::to_string(rep.count()) + " lines)"};
    }
    std::string text;
    for (std::size_t i = range.first - 1; i < range.last; ++i) {
        text.append(rep.fullLine(i)).append("\r\n");
    }
    return report::LineList(std::move(text));
}

void convert(const Options& opt) {
    const bool fromStdin = opt.report == "-";
    const std::string reportName = fromStdin ? "standard input" : opt.report;
    std::string page = opt.page;
    if (page.empty()) {
        page = fromStdin ? "-" : report::DefaultPageName(opt.report);
    }
    const bool toStdout = page == "-";
    if (!fromStdin && !toStdout && sameFile(page, opt.report)) {
        throw Failure{"the page " + page + " is the report itself; choose another with -o"};
    }
    if (!toStdout && !opt.force && ::access(page.c_str(), F_OK) == 0) {
        throw Failure{page + " already exists; use -f to replace it"};
    }

    report::LineList rep;
    if (fromStdin) {
        rep.loadFromFd(STDIN_FILENO, reportName);
    } else {
        rep.loadFromFile(opt.report);
    }

    std::optional<report::LineList> header;
    if (!opt.headerFile.empty()) {
        header.emplace();
        header->loadFromFile(opt.headerFile);
    } else if (!opt.headerLines.empty()) {
        header = headerFromLines(rep, *parseRange(opt.headerLines), reportName);
    }
    if (header) {
        // A copy right after a removed one survives a run; run again until none is left.
        std::size_t before = 0;
        do {
            before = rep.count();
        } while (report::DeleteHeaders(rep, *header) > 0 && !opt.once && rep.count() < before);
    }

    report::WrapPage(rep);
    if (toStdout) {
        rep.writeToFd(STDOUT_FILENO);
    } else {
        rep.saveToFile(page, opt.force);
    }
}

} // namespace

int main(int argc, char** argv) {
    // A page larger than the file-size limit must fail as a write error, not kill us.
    std::signal(SIGXFSZ, SIG_IGN);

    CLI::App app{"Convert a race report (.rpt) into an HTML page, removing the repeated "
                 "page headings.",
                 "rpt2html"};
    app.set_version_flag("--version", std::string("rpt2html ") + TALVORA_VERSION);
    Options opt;
    auto* headerFile = app.add_option("--header-file", opt.headerFile,
                                      "The heading to remove is the text of FILE")
                           ->option_text("FILE");
    auto* headerLines =
        app.add_option("--header-lines", opt.headerLines,
                       "The heading to remove is lines FIRST to LAST of the report (from 1)")
            ->option_text("FIRST-LAST")
            ->check([](const std::string& v) {
                return parseRange(v) ? std::string() : "expected FIRST-LAST, as in 3-10";
            });
    headerFile->excludes(headerLines);
    app.add_flag("--once", opt.once,
                 "Run the heading removal once, as the window's Delete Headers does; a copy "
                 "directly after a removed copy then stays");
    app.add_option("-o,--output", opt.page,
                   "Write the page to PAGE ('-': standard output); default: the report's name "
                   "with the extension .html")
        ->option_text("PAGE");
    app.add_flag("-f,--force", opt.force, "Replace an existing page");
    app.add_option("REPORT", opt.report, "The report to convert ('-': standard input)")
        ->required();
    app.footer("Without --header-file or --header-lines no heading is removed.\n"
               "Exit status: 0 page written, 1 error, 2 usage error.");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << app.help();
        return 0;
    } catch (const CLI::CallForVersion&) {
        std::cout << app.version() << '\n';
        return 0;
    } catch (const CLI::ParseError& e) {
        std::cerr << "rpt2html: " << e.what() << '\n' << kUsage << '\n';
        return 2;
    }

    try {
        convert(opt);
    } catch (const Failure& f) {
        std::cerr << "rpt2html: " << f.message << '\n';
        return 1;
    } catch (const report::ReportError& e) {
        std::cerr << "rpt2html: " << e.what() << '\n';
        return 1;
    } catch (const std::bad_alloc&) {
        std::cerr << "rpt2html: out of memory\n";
        return 1;
    }
    return 0;
}
