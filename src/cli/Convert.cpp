#include "cli/Convert.h"

#include "report/Conversion.h"
#include "report/Cp1252.h"
#include "report/DeleteHeaders.h"
#include "report/FindHeading.h"
#include "report/Page.h"
#include "report/Printable.h"
#include "report/Removal.h"
#include "report/ReportStream.h"
#include "system/Clock.h"
#include "system/SafeSave.h"

#include <atomic>
#include <charconv>
#include <ctime>
#include <functional>

namespace cli {

namespace {

// Whether this run has said that a report's page headings were kept.
std::atomic<bool> headingsKeptTold{false};

// Once a run: whoever converts a season without a heading option learns of it once.
void tellHeadingsKept(const std::string& reportName, std::size_t pages, const Settings& settings,
                      Console& console) {
    if (pages > 1 && !settings.quiet && !headingsKeptTold.exchange(true)) {
        console.message(reportName + ": the headings of its " + std::to_string(pages) +
                        " pages were kept; --auto-header removes them");
    }
}

report::LineList headerFromLines(const report::LineList& rep, report::LineSpan lines,
                                 const std::string& reportName) {
    if (lines.end() > rep.count()) {
        throw sys::ReportError("header lines " + std::to_string(lines.first + 1) + "-" +
                                   std::to_string(lines.end()) + " lie beyond the end of " +
                                   reportName + " (" + std::to_string(rep.count()) +
                                   (rep.count() == 1 ? " line)" : " lines)"),
                               reportName);
    }
    return rep.slice(lines.first, lines.count);
}

// A report line as a terminal can show it: control bytes in caret notation, a
// Windows-1252 report's letters in UTF-8.
std::string printable(std::string_view line, report::Encoding encoding) {
    return report::printable(report::recodeText(line, encoding, report::Encoding::Utf8));
}

std::string lineNumbers(report::LineSpan span) {
    const std::string first = std::to_string(span.first + 1);
    return span.count == 1 ? "line " + first : "lines " + first + "-" + std::to_string(span.end());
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
            " removed: " + printable(rep.line(page2 + found.heading.first), rep.encoding()) +
            "; pages shown by " + printable(report::EvidenceOf(found), rep.encoding());
    return text;
}

// Every line the removal takes, for --dry-run: a line naming each stretch and its reason,
// then its lines as "REPORT:LINE: text" (from 1), then how much would go; first, with the
// finder, what showed the pages. Written out as it is made, a piece at a time: the listing
// may be many times the report's size.
void dryRun(const report::LineList& rep, const report::Removal& removal,
            const std::string& reportName, const std::string& evidence, Console& console) {
    constexpr std::size_t kPiece = 64 * 1024;
    const std::string name = report::printable(reportName);
    std::string out;
    const auto emit = [&](bool last) {
        if (last || out.size() >= kPiece) {
            console.output(out);
            out.clear();
        }
    };
    if (!evidence.empty()) {
        // So that a publisher can judge what goes.
        out += name + ": pages shown by " + printable(evidence, rep.encoding()) + "\n";
    }
    for (const report::Removal::Span& span : removal.spans()) {
        out += name + ": " + lineNumbers(span.lines) + ": " +
               std::string(report::nameOf(span.why)) + "\n";
        for (std::size_t i = span.lines.first; i < span.lines.end(); ++i) {
            out += name + ":" + std::to_string(i + 1) + ": " +
                   printable(rep.fullLine(i), rep.encoding()) + "\n";
            emit(false);
        }
    }
    const std::size_t lines = removal.lines();
    const std::size_t copies = removal.copies();
    out += name + ": " +
           (lines == 0
                ? std::string("nothing would go")
                : std::to_string(lines) + (lines == 1 ? " line" : " lines") + " in " +
                      std::to_string(copies) + (copies == 1 ? " copy" : " copies") + " would go") +
           "; no page written\n";
    emit(true);
}

// Why a marked heading removed nothing, and which lines would: where the finder sees page
// 2's heading, when it sees one.
std::string unmatched(const report::LineList& rep, const Settings& settings) {
    std::string text = settings.headerLines
                           ? lineNumbers(*settings.headerLines) +
                                 (settings.headerLines->count == 1 ? " recurs" : " recur")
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

// Writes the page where the job sends it: to standard output at once, or into a page file
// left for the caller to finish.
std::optional<sys::PendingFile> writeTo(const Job& job, const Settings& settings,
                                        const std::function<void(sys::BlockWriter&)>& write) {
    if (job.page == "-") {
        const std::string name = "standard output";
        sys::BlockWriter out(sys::kStandardOutput, name);
        write(out);
        out.flush();
        return std::nullopt;
    }
    return sys::PendingFile::write(job.page, write, settings.force);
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

std::optional<report::LineSpan> parseRange(std::string_view text) {
    const std::size_t dash = text.find('-');
    if (dash == std::string_view::npos) {
        return std::nullopt;
    }
    const auto first = parseNumber(text.substr(0, dash));
    const auto last = parseNumber(text.substr(dash + 1));
    if (!first || !last || *first == 0 || *last < *first) {
        return std::nullopt;
    }
    return report::LineSpan{*first - 1, *last - *first + 1};
}

std::optional<sys::PendingFile> convertUnfinished(const Job& job, const Settings& settings,
                                                  Console& console, std::string* title,
                                                  std::size_t* removed) {
    const bool fromStdin = job.report == "-";
    const std::string reportName = fromStdin ? "standard input" : job.report;
    const bool toStdout = job.page == "-";
    // A dry run writes no page: where it would go does not matter.
    const bool writes = !settings.dryRun;
    if (writes && !fromStdin && !toStdout && sys::PageWouldReplaceReport(job.page, job.report)) {
        throw sys::ReportError(
            "the page " + job.page + " is the report itself; choose another with -o", job.page);
    }
    if (writes && fromStdin && !toStdout &&
        sys::PageWouldReplaceInput(job.page, sys::kStandardInput)) {
        throw sys::ReportError("the page " + job.page +
                                   " is the report on standard input; choose another with -o",
                               job.page);
    }
    if (writes && !toStdout && !settings.force && sys::fileExists(job.page)) {
        throw sys::ReportError(job.page + " already exists; use -f to replace it", job.page);
    }

    // The classic page of a report file is made as the report is read; heading removal
    // finds what goes on its lines where they lie. Anything else loads the report as a text.
    const bool removes = settings.headerFile || settings.headerLines || settings.autoHeader;
    std::optional<report::ReportStream> stream;
    std::string readAlready; // what a stream on standard input read before it was given up
    if (!fromStdin && job.fd < 0 && !settings.dryRun && !settings.frame) {
        stream = report::ReportStream::open(job.report, report::LineList::kDefaultCapacity,
                                            settings.reading);
    } else if (fromStdin && !toStdout && !removes && !settings.dryRun && !settings.frame) {
        // A pipe's plain page, as it comes: a page file left unfinished by a failure is
        // never put in place, where standard output would have shown part of one.
        stream = report::ReportStream::openStream(sys::kStandardInput, reportName,
                                                  report::LineList::kDefaultCapacity,
                                                  settings.reading, readAlready);
    }
    const auto tell = [&](const report::Loaded& loaded) {
        if (settings.verbose) {
            console.message(reportName + ": " + howRead(loaded));
        }
        if (loaded.nul && !settings.quiet) {
            console.message("warning: " + report::nulCutMessage(reportName, *loaded.nul));
        }
    };
    // Only finding what goes needs the lines; the plain page is made as the report is read.
    if (stream && removes && !stream->index()) {
        stream.reset();
    }
    report::LineList loadedRep;
    if (!stream) {
        tell(fromStdin ? loadedRep.loadFromFd(sys::kStandardInput, reportName,
                                              report::LineList::kDefaultCapacity, settings.reading,
                                              readAlready)
             : job.fd >= 0
                 ? loadedRep.loadFromFd(job.fd, job.report, report::LineList::kDefaultCapacity,
                                        settings.reading)
                 : loadedRep.loadFromFile(job.report, report::LineList::kDefaultCapacity,
                                          settings.reading));
    } else if (removes) {
        tell(stream->loaded());
    }
    report::Conversion conversion =
        stream ? report::Conversion(*stream) : report::Conversion(std::move(loadedRep));
    const report::LineList& rep = conversion.report();

    // What goes, and why: a marked heading's copies, or the furniture the finder sees. The
    // finder runs once, and for a marked heading only to say where page 2's heading is
    // when the marked one is found nowhere.
    report::Removal removal;
    std::string evidence; // what showed the pages to the finder
    if (settings.headerFile || settings.headerLines) {
        if (settings.headerFile) {
            conversion.markHeading(settings.headerFile->bytes, settings.headerFile->encoding);
        } else {
            conversion.markHeading(headerFromLines(rep, *settings.headerLines, reportName).text());
        }
        removal = conversion.copiesOfMarked(settings.once ? report::Runs::Once
                                                          // A copy right after a removed one
                                                          // survives a run: as if run until
                                                          // none is left.
                                                          : report::Runs::UntilNoneLeft);
        if (removal.copies() == 0 && conversion.markedLines() > 0 && !settings.quiet) {
            console.message("warning: " + reportName + ": " + unmatched(rep, settings));
        }
    } else if (settings.autoHeader) {
        if (auto found = conversion.findHeading()) {
            if (settings.verbose) {
                console.message(reportName + ": " + describe(rep, found->furniture));
            }
            removal = std::move(found->removal);
            evidence = report::EvidenceOf(found->furniture);
        } else if (!settings.quiet && !settings.dryRun) {
            console.message("warning: " + reportName +
                            ": no repeated page heading found; converted without removal");
        }
    }
    if (!removes && !stream) {
        report::FormFeedPages pages;
        pages.feed(rep.text());
        tellHeadingsKept(reportName, pages.pages(), settings, console);
    }
    if (settings.dryRun) {
        dryRun(rep, removal, reportName, evidence, console);
        return std::nullopt;
    }
    if (removed != nullptr) {
        *removed = removal.copies();
    }
    conversion.remove(std::move(removal));

    // The page goes out as it is made, straight from the report's text or as it is read.
    conversion.setFrame(settings.frame ? &*settings.frame : nullptr);
    conversion.setTitle(settings.title);
    conversion.setLanguage(settings.lang);
    if (settings.live) {
        conversion.setUpdated(sys::localTime(std::time(nullptr)));
    }
    auto page = writeTo(job, settings, [&](sys::BlockWriter& out) { conversion.writePage(out); });
    if (stream && !removes) {
        tell(stream->loaded());
        tellHeadingsKept(reportName, stream->pages(), settings, console);
    }
    if (title) {
        *title = conversion.title();
    }
    return page;
}

} // namespace cli
