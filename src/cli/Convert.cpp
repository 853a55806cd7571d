#include "Convert.h"

#include "DeleteHeaders.h"
#include "FileIo.h"
#include "FindHeading.h"
#include "Page.h"

#include <charconv>
#include <unistd.h>

namespace cli {

namespace {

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
        throw Failure("header lines " + std::to_string(range.first) + "-" +
                          std::to_string(range.last) + " lie beyond the end of " + reportName +
                          " (" + std::to_string(rep.count()) +
                          (rep.count() == 1 ? " line)" : " lines)"),
                      reportName);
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

} // namespace

std::optional<std::size_t> parseNumber(std::string_view text) {
    std::size_t n = 0;
    const char* end = text.data() + text.size();
    // from_chars takes no sign and no spaces for an unsigned type, and refuses overflow.
    const auto [stop, error] = std::from_chars(text.data(), end, n);
    if (text.empty() || error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return n;
}

std::optional<LineRange> parseRange(std::string_view text) {
    const std::size_t dash = text.find('-');
    if (dash == std::string_view::npos) {
        return std::nullopt;
    }
    const auto first = parseNumber(text.substr(0, dash));
    const auto last = parseNumber(text.substr(dash + 1));
    if (!first || !last || *first == 0 || *last < *first) {
        return std::nullopt;
    }
    return LineRange{*first, *last};
}

void convertOne(const Job& job, const Settings& settings, Console& console) {
    const bool fromStdin = job.report == "-";
    const std::string reportName = fromStdin ? "standard input" : job.report;
    const bool toStdout = job.page == "-";
    if (!fromStdin && !toStdout && report::PageWouldReplaceReport(job.page, job.report)) {
        throw Failure("the page " + job.page + " is the report itself; choose another with -o",
                      job.page);
    }
    if (!toStdout && !settings.force && ::access(job.page.c_str(), F_OK) == 0) {
        throw Failure(job.page + " already exists; use -f to replace it", job.page);
    }

    report::LineList rep;
    if (fromStdin) {
        rep.loadFromFd(STDIN_FILENO, reportName);
    } else {
        rep.loadFromFile(job.report);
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
        if (settings.once) {
            report::DeleteHeaders(rep, *header);
        } else {
            // A copy right after a removed one survives a run: as if run until none is left.
            report::DeleteHeadersRepeated(rep, *header);
        }
    }

    report::WrapPage(rep);
    if (toStdout) {
        rep.writeToFd(STDOUT_FILENO, "standard output");
    } else {
        rep.saveToFile(job.page, settings.force);
    }
}

} // namespace cli
