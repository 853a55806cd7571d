#include "Convert.h"

#include "DeleteHeaders.h"
#include "Errors.h"
#include "FindHeading.h"
#include "Page.h"

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace cli {

namespace {

bool sameFile(const std::string& a, const std::string& b) {
    if (a == b) {
        return true;
    }
    struct stat sa {};
    struct stat sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

report::LineList linesOf(const report::LineList& rep, std::size_t first, std::size_t count) {
    std::string text;
    for (std::size_t i = first; i < first + count; ++i) {
        text.append(rep.fullLine(i)).append("\r\n");
    }
    return report::LineList(std::move(text));
}

report::LineList headerFromLines(const report::LineList& rep, LineRange range,
                                 const std::string& reportName) {
    if (range.last > rep.count()) {
        throw Failure{"header lines " + std::to_string(range.first) + "-" +
                      std::to_string(range.last) + " lie beyond the end of " + reportName + " (" +
                      std::to_string(rep.count()) + " lines)"};
    }
    return linesOf(rep, range.first - 1, range.last - range.first + 1);
}

// A report line as a terminal can show it: control bytes in caret notation.
std::string printable(std::string_view line) {
    std::string out;
    for (const char c : line) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 && c != '\t') {
            out += '^';
            out += static_cast<char>(b + 0x40);
        } else if (b == 0x7f) {
            out += "^?";
        } else {
            out += c;
        }
    }
    return out;
}

std::optional<report::LineList> foundHeader(const report::LineList& rep,
                                            const std::string& reportName, const Settings& settings,
                                            Console& console) {
    const auto run = report::FindHeading(rep);
    if (!run) {
        if (!settings.quiet) {
            console.message("warning: " + reportName +
                            ": no repeated page heading found; converted without removal");
        }
        return std::nullopt;
    }
    if (settings.verbose) {
        console.message(reportName + ": heading lines " + std::to_string(run->first + 1) + "-" +
                        std::to_string(run->first + run->length) + ", " +
                        std::to_string(run->copies) +
                        (run->copies == 1 ? " later copy: " : " later copies: ") +
                        printable(rep.line(run->first)));
    }
    return linesOf(rep, run->first, run->length);
}

// How the report's bytes were read, and why, for --verbose.
std::string howRead(const report::Loaded& loaded) {
    std::string text = "encoding " + std::string(report::nameOf(loaded.read));
    switch (loaded.why) {
    case report::Loaded::Why::Asked:
        return text + " (--encoding)";
    case report::Loaded::Why::ByteOrderMark:
        return text + " (byte-order mark)";
    case report::Loaded::Why::ValidUtf8:
        return text + " (valid UTF-8, not plain ASCII)";
    case report::Loaded::Why::Ascii:
        return text + " (plain ASCII)";
    case report::Loaded::Why::NotUtf8:
        return text + " (not UTF-8 at byte " + std::to_string(loaded.faultAt) + ")";
    }
    return text;
}

} // namespace

std::optional<LineRange> parseRange(const std::string& text) {
    std::size_t first = 0;
    std::size_t last = 0;
    char dash = 0;
    int used = 0;
    if (std::sscanf(text.c_str(), "%zu%c%zu%n", &first, &dash, &last, &used) != 3 || dash != '-' ||
        static_cast<std::size_t>(used) != text.size() ||
        text.find_first_of("+ ") != std::string::npos || first == 0 || last < first) {
        return std::nullopt;
    }
    return LineRange{first, last};
}

void convertOne(const Job& job, const Settings& settings, Console& console) {
    const bool fromStdin = job.report == "-";
    const std::string reportName = fromStdin ? "standard input" : job.report;
    const bool toStdout = job.page == "-";
    if (!fromStdin && !toStdout && sameFile(job.page, job.report)) {
        throw Failure{"the page " + job.page + " is the report itself; choose another with -o"};
    }
    if (!toStdout && !settings.force && ::access(job.page.c_str(), F_OK) == 0) {
        throw Failure{job.page + " already exists; use -f to replace it"};
    }

    report::LineList rep;
    const report::Loaded loaded =
        fromStdin
            ? rep.loadFromFd(STDIN_FILENO, reportName, report::LineList::kDefaultCapacity,
                             settings.reading)
            : rep.loadFromFile(job.report, report::LineList::kDefaultCapacity, settings.reading);
    if (settings.verbose) {
        console.message(reportName + ": " + howRead(loaded));
    }
    if (loaded.nul && !settings.quiet) {
        console.message("warning: " + report::nulCutMessage(reportName, *loaded.nul));
    }

    std::optional<report::LineList> header;
    if (settings.headerFile) {
        header = settings.headerFile;
    } else if (settings.headerLines) {
        header = headerFromLines(rep, *settings.headerLines, reportName);
    } else if (settings.autoHeader) {
        header = foundHeader(rep, reportName, settings, console);
    }
    if (header) {
        // A copy right after a removed one survives a run; run again until none is left.
        std::size_t before = 0;
        do {
            before = rep.count();
        } while (report::DeleteHeaders(rep, *header) > 0 && !settings.once && rep.count() < before);
    }

    if (settings.frame) {
        const std::string title =
            settings.title ? *settings.title
                           : report::PageTitle(header ? *header : report::LineList(), rep);
        report::WrapPage(rep, *settings.frame, title);
    } else {
        report::WrapPage(rep);
    }
    if (toStdout) {
        rep.writeToFd(STDOUT_FILENO);
    } else {
        rep.saveToFile(job.page, settings.force);
    }
}

} // namespace cli
