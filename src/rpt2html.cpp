// rpt2html: turns race reports into the same HTML pages the window saves.

#include "cli/Batch.h"
#include "cli/Console.h"
#include "cli/Convert.h"
#include "report/Errors.h"
#include "report/FileIo.h"
#include "report/LineList.h"

#include <CLI/CLI.hpp>

#include <csignal>
#include <iostream>
#include <malloc.h>
#include <optional>
#include <string>
#include <vector>

namespace {

// The short form, which usageError prints under its message; --help prints kHelp instead.
constexpr const char* kUsage =
    "usage: rpt2html [--header-lines FIRST-LAST | --header-file FILE | --auto-header] [--once]\n"
    "                [-o PAGE | -d DIR] [-f] [-j N] [-q | --verbose] [--encoding NAME]\n"
    "                [--frame classic|modern|FILE] [--title TEXT] REPORT...";

// Printed as it stands in place of the help the parser would generate, so the descriptions given
// to add_option and add_flag do not reach it. An option changed in main has to be changed here,
// and in kUsage, as well.
constexpr const char* kHelp = R"(Usage: rpt2html [OPTIONS] REPORT...
Convert race reports (.rpt) into HTML pages, removing the page headings that
later pages repeat. Each page goes beside its report under the report's name
with the extension .html (week12.rpt gives week12.html), or into DIR with -d.

Heading removal (one of the first three; without any, nothing is removed):
  --header-lines FIRST-LAST  the heading is lines FIRST to LAST of each report,
                             counted from 1 as an editor shows them
  --header-file FILE         the heading is the text of FILE
  --auto-header              find and remove each report's page furniture as
                             later pages print it: the heading at the top of
                             every page after the first, a page-number line
                             and a footer; page 1 stays as printed, and rows,
                             tables' own separators and division headings
                             never go; without a page heading the report is
                             converted whole, with a warning
  --once                     remove a marked heading in one run, as the
                             window's Delete Headers does: a copy directly
                             after a removed one stays
Copies of a marked heading that start on line 15 or later are removed, so the
first page keeps its heading. A copy's first and last lines must equal the
heading's; the lines between need agree only on their first 75 characters. A
marked heading that removes nothing gets a warning.

Reading:
      --encoding NAME        read every report as NAME: utf-8, windows-1252,
                             utf-16le or utf-16be. Without it each report's
                             encoding is guessed: a byte-order mark (UTF-8,
                             UTF-16), else UTF-8 when the text is valid UTF-8
                             and not plain ASCII, else Windows-1252. A UTF-8
                             page shows each letter beyond ASCII as a
                             character reference (&#233; for e acute)
A NUL byte ends a report's text; a warning says where and how much was left out.

Page:
      --frame classic|modern|FILE
                             the page's frame: classic (the default, every
                             page as it has always been), modern (HTML5 in
                             UTF-8 for phones and today's browsers: the page
                             fits the screen, the report scrolls sideways in
                             its own block, dark mode too), or FILE, a frame
                             of your own: its text as it stands, with the
                             places {{title}}, {{report}} (the report's text,
                             escaped) and {{charset}} filled in
      --title TEXT           the title of a modern or FILE page; without it,
                             the heading's first line that is not blank, or
                             else the report's

Output:
  -o, --output PAGE          write the page to PAGE ('-': standard output);
                             one REPORT only
  -d, --directory DIR        write the pages into DIR, made if missing
  -f, --force                replace existing pages

Running:
  -j, --jobs N               convert N reports at once (default: the number
                             of processors); the pages are the same for any N
  -q, --quiet                print errors only
      --verbose              print each report's encoding and why; with
                             --auto-header, what was found: the heading's
                             lines on pages 2 and 1, the page-number and
                             footer lines, the copies removed
  -h, --help                 print this help and exit
      --version              print the version and exit

REPORT '-' reads standard input (one REPORT only); its page goes to standard
output unless -o names a file. An existing page is replaced only with -f. When
two reports would have the same page (a.rpt and a.RPT, or two folders into one
DIR), the later one fails and the earlier one's page stands. An error in one
report does not stop the others. With several reports a progress line shows
on a terminal, and a summary "N pages written, M failed" ends the run.

Exit status: 0 every page written, 1 any report failed, 2 usage error.
)";

// Returns the exit status for a usage error, so that main can print and leave in one statement.
int usageError(const std::string& message) {
    std::cerr << "rpt2html: " << message << '\n' << kUsage << '\n';
    return 2;
}

// The number with its noun: 1 gives "1 page", while 0 and 2 give "0 pages" and "2 pages".
std::string plural(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

} // namespace

// Parses the options, checks the combinations the parser cannot express, loads the frame and the
// heading file once for all reports, makes the folder, and only then plans and converts. A return
// before convertAll therefore leaves no page written: 2 for a usage error, 1 for a file or folder
// that failed.
int main(int argc, char** argv) {
    // With standard error closed, the first page opened would receive the error lines.
    report::secureStandardDescriptors();
    // A page larger than the file-size limit must fail as a write error, not kill us.
    std::signal(SIGXFSZ, SIG_IGN);
    // Each thread converts report after report. Memory freed by one report is kept for
    // the next instead of going back to the system, to be faulted in and zeroed again:
    // that alone made a season of reports several times slower.
    ::mallopt(M_TRIM_THRESHOLD, 1 << 30);
    ::mallopt(M_MMAP_THRESHOLD, 32 << 20);

    CLI::App app{"Convert race reports (.rpt) into HTML pages, removing the repeated page "
                 "headings.",
                 "rpt2html"};
    app.set_version_flag("--version", std::string("rpt2html ") + TALVORA_VERSION);

    // The parser keeps references to these variables and fills them during parse(), so each must
    // be declared before its option and outlive that call.
    std::vector<std::string> reports;
    std::string headerFile;
    std::string headerLines;
    std::string page;
    std::string folder;
    // 0 means that -j was not given: the option's own check refuses 0, so the two cannot be
    // confused when the number of jobs is chosen below.
    unsigned jobs = 0;
    cli::Settings settings;

    auto* headerFileOpt =
        app.add_option("--header-file", headerFile, "The heading to remove is the text of FILE")
            ->option_text("FILE");
    auto* headerLinesOpt =
        app.add_option("--header-lines", headerLines,
                       "The heading to remove is lines FIRST to LAST of each report (from 1)")
            ->option_text("FIRST-LAST")
            ->check([](const std::string& v) {
                // An empty string accepts the value; other text is the error message. Text that
                // passes here is parsed again once all options are known.
                return cli::parseRange(v) ? std::string() : "expected FIRST-LAST, as in 3-10";
            });
    auto* autoOpt = app.add_flag(
        "--auto-header", settings.autoHeader,
        "Find and remove each report's page furniture as later pages print it: the heading, a "
        "page-number line and a footer; without a page heading, the report is converted whole "
        "and a warning says so");
    // An exclusion holds in both directions, so these two calls cover all three pairs of heading
    // options. --once is tied to none of them.
    headerFileOpt->excludes(headerLinesOpt, autoOpt);
    headerLinesOpt->excludes(autoOpt);
    app.add_flag("--once", settings.once,
                 "Run the heading removal once, as the window's Delete Headers does; a copy "
                 "directly after a removed copy then stays");
    auto* pageOpt = app.add_option("-o,--output", page,
                                   "Write the page to PAGE ('-': standard output); one REPORT "
                                   "only")
                        ->option_text("PAGE");
    auto* folderOpt =
        app.add_option("-d,--directory", folder,
                       "Write the pages into DIR (made if missing) instead of beside the reports")
            ->option_text("DIR");
    pageOpt->excludes(folderOpt);
    app.add_flag("-f,--force", settings.force, "Replace existing pages");
    app.add_option("-j,--jobs", jobs,
                   "Convert N reports at once (default: the number of processors)")
        ->option_text("N")
        ->check([](const std::string& v) {
            const auto n = cli::parseNumber(v);
            // The test for no number comes first because the later ones dereference n. 1 and 1024
            // pass; 0 and 1025 are out of range.
            return !n                    ? v + ": not a number"
                   : *n < 1 || *n > 1024 ? v + ": not in range 1 to 1024"
                                         : std::string();
        });
    auto* quietOpt =
        app.add_flag("-q,--quiet", settings.quiet, "Print errors only: no progress or summary");
    auto* verboseOpt = app.add_flag("--verbose", settings.verbose,
                                    "Print how each report was read; with --auto-header, the "
                                    "heading found in it");
    std::string frame;
    // The option is kept as well as its text, since its count tells a --frame that was given from
    // one left out.
    auto* frameOpt = app.add_option("--frame", frame,
                                    "The page's frame: classic (the default), modern, or a FILE "
                                    "with the places {{title}}, {{report}} and {{charset}}")
                         ->option_text("classic|modern|FILE");
    std::string title;
    auto* titleOpt =
        app.add_option("--title", title, "The title of a modern or FILE page")->option_text("TEXT");
    std::string encoding;
    app.add_option("--encoding", encoding,
                   "Read every report as NAME (utf-8, windows-1252, utf-16le, utf-16be) "
                   "instead of guessing")
        ->option_text("NAME")
        ->check([](const std::string& v) {
            // Refuses unknown names during parsing, which is what allows the result to be
            // dereferenced without a test later.
            return report::readingNamed(v) ? std::string()
                                           : "expected utf-8, windows-1252, utf-16le or utf-16be";
        });
    quietOpt->excludes(verboseOpt);
    app.add_option("REPORT", reports,
                   "The reports to convert ('-': standard input, one REPORT only)")
        ->required();
    // Help and version requests arrive as exceptions derived from CLI::ParseError, so their
    // handlers must stand before the general one; after it they would end as usage errors with
    // status 2.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << kHelp;
        return 0;
    } catch (const CLI::CallForVersion&) {
        std::cout << app.version() << '\n';
        return 0;
    } catch (const CLI::ParseError& e) {
        return usageError(e.what());
    }

    const bool many = reports.size() > 1;
    if (many && !page.empty()) {
        return usageError("-o names the page of one REPORT; use -d for several");
    }
    // After this loop '-' can only be the sole report, and without a folder. The test for several
    // reports comes first, so "a.rpt -" with -d gets the message about the only REPORT.
    for (const auto& r : reports) {
        if (r == "-" && many) {
            return usageError("standard input ('-') can be the only REPORT");
        }
        if (r == "-" && !folder.empty()) {
            return usageError("-d needs report files; standard input has no name");
        }
    }
    // An empty folder is taken below to mean that -d was not given, so without this test -d ""
    // would go unnoticed and no folder would be passed to the plan.
    if (folderOpt->count() > 0 && folder.empty()) {
        return usageError("-d needs a folder name");
    }

    // Without --encoding the text is empty and settings.reading keeps its default.
    if (!encoding.empty()) {
        settings.reading = *report::readingNamed(encoding);
    }
    // Goes by the count, not the text, so that an empty title still counts as given.
    if (titleOpt->count() > 0) {
        // Naming the classic frame is the same as naming none: --title is refused with "--frame
        // classic" just as it is without --frame.
        if (frameOpt->count() == 0 || frame == "classic") {
            return usageError("--title goes with --frame modern or a frame FILE; the classic "
                              "page's title never changes");
        }
        settings.title = title;
    }
    // The option's check has already accepted this text, so parseRange gives a range here. Without
    // the option settings.headerLines is left alone.
    if (headerLinesOpt->count() > 0) {
        settings.headerLines = cli::parseRange(headerLines);
    }
    // The frame is loaded once, before any report is touched, so a bad frame file ends the run
    // with a single message instead of one for each report. It gives status 1, as the command line
    // itself was well formed.
    try {
        // The two words win over files of the same name: a frame file called modern has to be
        // given as ./modern. For classic, settings.frame is left as it was.
        if (frame == "modern") {
            settings.frame = report::PageTemplate::modern();
        } else if (frameOpt->count() > 0 && frame != "classic") {
            settings.frame = report::PageTemplate::fromFile(frame);
        }
    } catch (const report::ReportError& e) {
        std::cerr << "rpt2html: " << cli::messageFor(e) << '\n';
        return 1;
    }
    if (headerFileOpt->count() > 0) {
        try {
            report::LineList heading;
            // Not given settings.reading: --encoding applies to the reports, not to the heading
            // file.
            heading.loadFromFile(headerFile);
            // Read before the text is taken: inside the braces below, takeText() would be
            // evaluated first. The name hides the --encoding text within this block.
            const report::Encoding encoding = heading.encoding();
            settings.headerFile = cli::Settings::Text{heading.takeText(), encoding};
            settings.headerFileName = headerFile;
        } catch (const report::ReportError& e) {
            std::cerr << "rpt2html: heading file: " << cli::messageFor(e) << '\n';
            return 1;
        }
    }
    // Done after the options and input files above are checked, so an error in those leaves no new
    // folder behind.
    if (!folder.empty()) {
        std::error_code ec;
        // Makes missing parents too, and a folder that already exists is no error. With ec passed,
        // a failure is reported through it instead of by a filesystem exception.
        std::filesystem::create_directories(folder, ec);
        if (ec) {
            std::cerr << "rpt2html: Cannot create folder " << folder << ": " << ec.message()
                      << '\n';
            return 1;
        }
    }

    // The plan is made for all reports together before the first is converted. Here page is empty
    // unless -o was given, and a missing folder is passed as nullopt; the parser has already
    // refused -o together with -d.
    const auto plan =
        cli::planPages(reports, page, folder.empty() ? std::nullopt : std::optional(folder));
    cli::Console console(!settings.quiet, plan.size());
    // The plan and settings are complete by now and are handed over for the whole run. A jobs
    // value of 0 becomes the processor count.
    const cli::Outcome outcome =
        cli::convertAll(plan, settings, jobs > 0 ? jobs : cli::processorCount(), console);
    // Three reports of which one failed give "2 pages written, 1 failed". A single report gets no
    // summary; its result shows in the exit status.
    if (many && !settings.quiet) {
        cli::writeErr("rpt2html: " + plural(outcome.written, "page", "pages") + " written, " +
                      std::to_string(outcome.failed) + " failed\n");
    }
    // One failed report is enough for status 1, even when the other pages were written.
    return outcome.failed > 0 ? 1 : 0;
}
