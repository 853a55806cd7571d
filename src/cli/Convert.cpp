#include "cli/Convert.h"

#include "report/DeleteHeaders.h"
#include "report/FindHeading.h"
#include "report/LineText.h"
#include "report/Page.h"

#include <charconv>
#include <unistd.h>

namespace cli {

namespace {

report::LineList linesOf(const report::LineList& rep, std::size_t first, std::size_t count) {
    std::string text;
    for (std::size_t i = first; i < first + count; ++i) {
        text.append(rep.fullLine(i)).append(report::kBreak);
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

std::string lineNumbers(report::LineSpan span) {
    const std::string first = std::to_string(span.first + 1);
    return span.count == 1 ? "line " + first
                           : "lines " + first + "-" + std::to_string(span.first + span.count);
}

// What --verbose says of the furniture found: where page 1 and page 2 print the heading,
// the page-number and footer lines, how many copies went.
std::string describe(const report::LineList& rep, const report::PageHeading& found) {
    const std::size_t page2 = found.copies.front();
    const auto onPage2 = [page2](report::LineSpan s) {
        return report::LineSpan{page2 + s.first, s.count};
    };
    std::string text = "page heading " + lineNumbers(onPage2(found.heading)) + " on page 2";
    text += found.firstPage ? " (" + lineNumbers(*found.firstPage) + " on page 1)"
                            : " (page 1 prints none)";
    for (const std::size_t at : found.pageNumbers) {
        text += ", page number " + lineNumbers({page2 + at, 1});
    }
    if (found.footer.count > 0) {
        text += ", footer " + lineNumbers(onPage2(found.footer));
    }
    const std::size_t copies = found.copies.size();
    text += "; " + std::to_string(copies) + (copies == 1 ? " later copy" : " later copies") +
            " of " + std::to_string(found.length) + (found.length == 1 ? " line" : " lines") +
            " removed: " + printable(rep.line(page2 + found.heading.first));
    return text;
}

// The heading the finder found: its lines as page 2 printed them (for the page's title),
// and where page 1 prints it.
struct FoundHeading {
    report::LineList lines;
    std::optional<report::LineSpan> firstPage;
};

// Removes the page furniture the report prints on its later pages; returns the heading,
// or nothing when none was found. `copies` receives how many copies went.
std::optional<FoundHeading> removeFoundHeadings(report::LineList& rep,
                                                const std::string& reportName,
                                                const Settings& settings, Console& console,
                                                std::size_t& copies) {
    const auto found = report::FindHeading(rep);
    if (!found) {
        if (!settings.quiet) {
            console.message("warning: " + reportName +
                            ": no repeated page heading found; converted without removal");
        }
        return std::nullopt;
    }
    if (settings.verbose) {
        console.message(reportName + ": " + describe(rep, *found));
    }
    report::LineList heading =
        linesOf(rep, found->copies.front() + found->heading.first, found->heading.count);
    heading.setEncoding(rep.encoding());
    copies = found->copies.size();
    report::RemoveHeadings(rep, *found);
    return FoundHeading{std::move(heading), found->firstPage};
}

// Why a marked heading removed nothing, and which lines would.
std::string unmatched(const report::LineList& rep, const Settings& settings) {
    std::string text =
        settings.headerLines
            ? lineNumbers({settings.headerLines->first - 1,
                           settings.headerLines->last - settings.headerLines->first + 1}) +
                  (settings.headerLines->first == settings.headerLines->last ? " recurs" : " recur")
            : "the heading in " + settings.headerFileName + " recurs";
    text += " nowhere after line " + std::to_string(report::kFirstCandidateLine);
    if (const auto found = report::FindHeading(rep)) {
        text += "; page 2 prints its heading as " +
                lineNumbers({found->copies.front() + found->heading.first, found->heading.count});
    }
    return text;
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

std::optional<report::PendingFile> convertUnfinished(const Job& job, const Settings& settings,
                                                     Console& console, std::size_t* removed) {
    const bool fromStdin = job.report == "-";
    const std::string reportName = fromStdin ? "standard input" : job.report;
    const bool toStdout = job.page == "-";
    if (!fromStdin && !toStdout && report::PageWouldReplaceReport(job.page, job.report)) {
        throw Failure("the page " + job.page + " is the report itself; choose another with -o",
                      job.page);
    }
    if (fromStdin && !toStdout && report::PageWouldReplaceInput(job.page, STDIN_FILENO)) {
        throw Failure("the page " + job.page +
                          " is the report on standard input; choose another with -o",
                      job.page);
    }
    if (!toStdout && !settings.force && ::access(job.page.c_str(), F_OK) == 0) {
        throw Failure(job.page + " already exists; use -f to replace it", job.page);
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
    std::optional<FoundHeading> found; // the heading --auto-header removed
    std::size_t copies = 0;
    if (settings.headerFile) {
        header.emplace(settings.headerFile->bytes, settings.headerFile->encoding);
    } else if (settings.headerLines) {
        header = headerFromLines(rep, *settings.headerLines, reportName);
    } else if (settings.autoHeader) {
        found = removeFoundHeadings(rep, reportName, settings, console, copies);
    }
    if (header) {
        if (settings.once) {
            report::DeleteHeaders(rep, *header, &copies);
        } else {
            // A copy right after a removed one survives a run: as if run until none is left.
            copies = report::DeleteHeadersRepeated(rep, *header);
        }
        if (copies == 0 && header->count() > 0 && !settings.quiet) {
            console.message("warning: " + reportName + ": " + unmatched(rep, settings));
        }
    }

    if (removed != nullptr) {
        *removed = copies;
    }

    // The page goes out as it is made, straight from the report's text.
    report::PageSettings page;
    page.frame = settings.frame ? &*settings.frame : nullptr;
    page.title = settings.title;
    page.heading = header ? &*header : found ? &found->lines : nullptr;
    if (found) {
        page.firstHeading = found->firstPage;
    }
    const auto writePage = [&](report::BlockWriter& out) { report::WritePage(rep, page, out); };
    if (toStdout) {
        const std::string name = "standard output";
        report::BlockWriter out(STDOUT_FILENO, name);
        writePage(out);
        out.flush();
        return std::nullopt;
    }
    return report::PendingFile::write(job.page, writePage, settings.force);
}

} // namespace cli
