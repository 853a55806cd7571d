/*
 * Defines the command line with CLI11, checks what was parsed and turns it into the Settings a run
 * converts with. defineCommandLine binds each option to a field of Arguments and keeps pointers to
 * some options, so that later code can tell an option not given from one given empty. After
 * parsing, parseError words CLI11's own errors, usageProblem finds combinations that make no
 * sense, and settingsFrom reads the files and makes the folder. settingsFrom relies on the option
 * checks and on usageProblem having found nothing, so it must come last.
 */
#include "cli/Options.h"

#include "cli/Console.h"
#include "cli/Convert.h"
#include "cli/Help.h"
#include "cli/Publish.h"
#include "cli/Watch.h"
#include "report/DeleteHeaders.h"
#include "report/LineList.h"
#include "report/Page.h"
#include "report/Refresh.h"
#include "system/Errors.h"
#include "system/Paths.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

namespace cli {

namespace {

// Printed by usageError after its message. The help has a shorter usage line of its own, so a new
// option has to be added here by hand.
constexpr const char* kUsage =
    "usage: rpt2html [--header-lines FIRST-LAST | --header-file FILE | --auto-header] [--once]\n"
    "                [--dry-run] [-o PAGE | -d DIR] [-f] [--update] [--index] [-j N]\n"
    "                [-q | --verbose] [--encoding NAME] [--frame classic|modern|FILE]\n"
    "                [--title TEXT] [--lang TAG] [--refresh SECONDS]\n"
    "                [--publish URL [--netrc-file FILE]] REPORT...\n"
    "       rpt2html --watch [--poll SECONDS] [OPTIONS] REPORT-or-FOLDER...";

// These titles are also the keys by which the help finds a group's closing note, so the options
// and the notes must use the same constants.
const std::string kHeadingGroup =
    "Heading removal (one of the first three; without any, nothing is removed)";
const std::string kReadingGroup = "Reading";
const std::string kPageGroup = "Page";
const std::string kOutputGroup = "Output";
const std::string kRunningGroup = "Running";
const std::string kWatchGroup = "Live results";

void addHeadingOptions(CLI::App& app, Arguments& args) {
    auto* lines =
        app.add_option("--header-lines", args.headerLines,
                       "the heading is lines FIRST to LAST of each report, counted from 1 as an "
                       "editor shows them")
            ->option_text("FIRST-LAST")
            ->check([](const std::string& v) {
                // CLI11 takes an empty string as acceptance and any other as the error text.
                // settingsFrom parses the same text again and counts on this check having passed
                // it.
                return parseRange(v) ? std::string() : "expected FIRST-LAST, as in 3-10";
            });
    auto* file = app.add_option("--header-file", args.headerFile, "the heading is the text of FILE")
                     ->option_text("FILE");
    auto* found = app.add_flag(
        "--auto-header", args.autoHeader,
        "find and remove each report's page furniture as later pages print it: the heading at "
        "the top of every page after the first, a page-number line and a footer; page 1 stays "
        "as printed, and rows, tables' own separators and division headings never go; without "
        "a page heading the report is converted whole, with a warning");
    // These two calls cover all three pairs, because an exclusion in CLI11 works in both
    // directions: whichever two of the three are given, parsing fails.
    file->excludes(lines, found);
    lines->excludes(found);
    auto* once = app.add_flag("--once", args.once,
                              "remove a marked heading in one run, as the window's Delete Headers "
                              "does: a copy directly after a removed one stays");
    auto* dryRun =
        app.add_flag("--dry-run", args.dryRun,
                     "write no page: print every line the heading removal would take, as "
                     "REPORT:LINE: text (lines from 1), each stretch after a line naming its "
                     "lines and why they go (heading, page number, footer, page break, marked "
                     "heading), and how many lines would go");
    for (auto* option : {lines, file, found, once, dryRun}) {
        option->group(kHeadingGroup);
    }
    // Kept for their count(), which tells usageProblem and settingsFrom whether the option was
    // given at all, whatever its value.
    args.headerLinesOpt = lines;
    args.headerFileOpt = file;
}

void addReadingOptions(CLI::App& app, Arguments& args) {
    app.add_option("--encoding", args.encoding,
                   "read every report as NAME: utf-8, windows-1252, utf-16le or utf-16be. "
                   "Without it each report's encoding is guessed: a byte-order mark (UTF-8, "
                   "UTF-16), else UTF-8 when the text is valid UTF-8 and not plain ASCII, else "
                   "Windows-1252. A UTF-8 page shows each letter beyond ASCII as a character "
                   "reference (&#233; for e acute)")
        ->option_text("NAME")
        ->group(kReadingGroup)
        ->check([](const std::string& v) {
            // settingsFrom dereferences the result of the same lookup without testing it, so a
            // name let through here must be one that readingNamed knows.
            return report::readingNamed(v) ? std::string()
                                           : "expected utf-8, windows-1252, utf-16le or utf-16be";
        });
}

void addPageOptions(CLI::App& app, Arguments& args) {
    // The value has no check here, since any word may be the name of a frame file. settingsFrom
    // decides between the built-in frames and a file.
    args.frameOpt = app.add_option("--frame", args.frame,
                                   "the page's frame: classic (the default, every page as it has "
                                   "always been), modern (HTML5 in UTF-8 for phones and today's "
                                   "browsers: the page fits the screen, the report scrolls "
                                   "sideways in its own block, dark mode too, and a Find field "
                                   "that shows only the lines holding the text typed), or FILE, "
                                   "a frame of your own: its text as it stands, with the places "
                                   "{{title}}, {{report}} (the report's text) and {{charset}} "
                                   "filled in, each escaped for where it stands; a place where "
                                   "no escaping makes it safe (in a script, an unquoted value, "
                                   "an on... or href attribute) is an error")
                        ->option_text("classic|modern|FILE")
                        ->group(kPageGroup);
    args.titleOpt = app.add_option("--title", args.title,
                                   "the title of a modern or FILE page; without it, the "
                                   "heading's first line that is not blank, or else the report's")
                        ->option_text("TEXT")
                        ->group(kPageGroup);
    args.langOpt = app.add_option("--lang", args.lang,
                                  "the language of the modern page's and the index's text, as a "
                                  "tag such as en (the default), fr or pt-BR, for screen readers "
                                  "and hyphenation")
                       ->option_text("TAG")
                       ->group(kPageGroup)
                       ->check([](const std::string& v) {
                           // Refused while parsing, so settingsFrom can copy the tag as it stands.
                           return report::isLanguageTag(v)
                                      ? std::string()
                                      : "expected a language tag such as en, fr or pt-BR";
                       });
}

void addOutputOptions(CLI::App& app, Arguments& args) {
    auto* page = app.add_option("-o,--output", args.page,
                                "write the page to PAGE ('-': standard output); one REPORT only")
                     ->option_text("PAGE")
                     ->group(kOutputGroup);
    auto* folder =
        app.add_option("-d,--directory", args.folder, "write the pages into DIR, made if missing")
            ->option_text("DIR")
            ->group(kOutputGroup);
    // One names a single page and the other a folder for many, so giving both is a parse error.
    page->excludes(folder);
    app.add_flag("-f,--force", args.force, "replace existing pages")->group(kOutputGroup);
    app.add_flag("--update", args.update,
                 "convert only the reports newer than their page (or without one), replacing "
                 "those pages without -f; the other pages stand, and --index still lists them")
        ->group(kOutputGroup);
    app.add_flag("--index", args.index,
                 "also write index.html into the pages' folder (DIR, or the one folder all "
                 "pages go to): a link to each page written, by its title, in the order of the "
                 "REPORTs")
        ->group(kOutputGroup);
    args.pageOpt = page;
    args.folderOpt = folder;
    args.publishOpt =
        app.add_option("--publish", args.publish,
                       "also put every page written, and the index, into the folder URL on a "
                       "server: sftp://[USER@]HOST[:PORT]/FOLDER/ (SSH keys or the agent; the "
                       "host's key must be in ~/.ssh/known_hosts), ftp:// or ftps:// (the user "
                       "and password from ~/.netrc), or file:///FOLDER/ for a mounted share. "
                       "Each page goes up under a temporary name and is renamed over the old "
                       "one, so readers never get part of a page. A password in URL is refused")
            ->option_text("URL")
            ->group(kOutputGroup);
    args.netrcFileOpt = app.add_option("--netrc-file", args.netrcFile,
                                       "with --publish ftp:// or ftps://, read the user and "
                                       "password from FILE instead of ~/.netrc")
                            ->option_text("FILE")
                            ->group(kOutputGroup);
}

void addRunningOptions(CLI::App& app, Arguments& args) {
    app.add_option("-j,--jobs", args.jobs,
                   "convert N reports at once (default: the number of processors); the pages are "
                   "the same for any N")
        ->option_text("N")
        ->group(kRunningGroup)
        ->check([](const std::string& v) {
            // The test for a number comes first, because the range test dereferences it. "0" and
            // "1025" are out of range; "-1" is already no number, since parseNumber takes digits
            // alone.
            const auto n = parseNumber(v);
            return !n                    ? v + ": not a number"
                   : *n < 1 || *n > 1024 ? v + ": not in range 1 to 1024"
                                         : std::string();
        });
    auto* quiet = app.add_flag("-q,--quiet", args.quiet, "print errors only")->group(kRunningGroup);
    auto* verbose = app.add_flag("--verbose", args.verbose,
                                 "print each report's encoding and why; with --auto-header, what "
                                 "was found: the heading's lines on pages 2 and 1, the "
                                 "page-number and footer lines, the copies removed")
                        ->group(kRunningGroup);
    // Quiet and verbose contradict each other, so the code that reads the settings can test each
    // by itself.
    quiet->excludes(verbose);
    // Puts back the help flag that defineCommandLine took away, now inside a group of this
    // program's. It must come after that removal.
    app.set_help_flag("-h,--help", "print this help and exit")->group(kRunningGroup);
    app.set_version_flag("--version", std::string("rpt2html ") + TALVORA_VERSION,
                         "print the version and exit")
        ->group(kRunningGroup);
}

// Seconds as a decimal number, as in 2 or 0.5.
std::optional<double> parseSeconds(const std::string& text) {
    // The whole text must be the number. The fixed format knows no exponent, so "1e3" stops at the
    // "e" and is refused, as is "2s". A minus sign is accepted here and left to the caller's range
    // check.
    double seconds = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, seconds, std::chars_format::fixed);
    if (text.empty() || error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return seconds;
}

void addWatchOptions(CLI::App& app, Arguments& args) {
    app.add_flag("--watch", args.watch,
                 "convert the reports, and every *.rpt in a FOLDER named (not below it; no link "
                 "out of it is followed), now and "
                 "again each time one is written and closed or moved in, until Ctrl+C or "
                 "SIGTERM; unless -q a line for each page: the time, the report, the page, the "
                 "copies of the heading removed")
        ->group(kWatchGroup);
    args.pollOpt =
        app.add_option("--poll", args.poll,
                       "with --watch, look at the reports' sizes and times every SECONDS instead "
                       "of being told of changes (network folders tell nothing); a report is "
                       "converted once it has stayed the same for SECONDS")
            ->option_text("SECONDS")
            ->group(kWatchGroup)
            ->check([](const std::string& v) {
                // A fraction is allowed: "0.5" passes, while "0" is a number but below the least
                // wait of 0.01 seconds.
                const auto s = parseSeconds(v);
                return !s                        ? v + ": not a number of seconds"
                       : *s < 0.01 || *s > 86400 ? v + ": not in range 0.01 to 86400"
                                                 : std::string();
            });
    args.refreshOpt =
        app.add_option("--refresh", args.refresh,
                       "a modern or FILE page makes the reader's browser load it again every "
                       "SECONDS, keeping the reader's place and any #find= in the address")
            ->option_text("SECONDS")
            ->group(kWatchGroup)
            ->check([](const std::string& v) {
                // Whole seconds only, unlike --poll: parseNumber stops at the point in "0.5", and
                // what is left over makes it no number. Zero is refused too, so a refresh above 0
                // means that the option was given.
                const auto n = parseNumber(v);
                return !n                     ? v + ": not a whole number of seconds"
                       : *n < 1 || *n > 86400 ? v + ": not in range 1 to 86400"
                                              : std::string();
            });
}

// A slip of the keyboard: the message, and where to read more, without the whole usage.
int slipError(const std::string& message) {
    // The long usage text would push the suggestion out of sight, so only a pointer to the help
    // follows. The exit status is the same 2 as for other usage errors.
    say(message);
    writeErr("Try 'rpt2html --help'\n");
    return 2;
}

// How many letters must change to turn one word into the other.
std::size_t editDistance(std::string_view a, std::string_view b) {
    // One row of the edit-distance table is enough. Before pass i, row[j] holds the distance
    // between the first i - 1 letters of a and the first j of b. It starts at 0, 1, 2 and so on,
    // the letters to add when a is empty.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) {
        row[j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // The value up and to the left, saved before row[0] is overwritten. row[0] becomes i, the
        // letters to drop when b is empty.
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // Saved because the next line overwrites it, and the next column needs it as its
            // diagonal.
            const std::size_t above = row[j];
            // The cheapest of dropping a letter, adding one, or changing one, which costs nothing
            // when the two are equal. "moden" is 1 from "modern"; two swapped letters count as 2,
            // as from "--verison" to "--version".
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The word of `words` nearest to `typed`, when near enough to be what was meant.
std::optional<std::string> nearest(const std::string& typed,
                                   const std::vector<std::string>& words) {
    std::optional<std::string> best;
    // Allows one wrong letter in three, and at least one. The 1 added at the end is there because
    // the comparison below is strict: the 7 characters of "--forse" give 3, so distances up to 2
    // count and "--force", at 1, is found.
    std::size_t bestDistance = std::max<std::size_t>(1, typed.size() / 3) + 1;
    for (const std::string& word : words) {
        // Strictly less, so of two words equally near the earlier one wins. When none is near
        // enough, the result stays empty.
        if (const std::size_t d = editDistance(typed, word); d < bestDistance) {
            bestDistance = d;
            best = word;
        }
    }
    return best;
}

} // namespace

// CLI11 writes into args while parsing, so args must outlive the parse and must not move after
// this call. The help shows the groups in the order in which their first options are added, so the
// calls below also set the layout of --help.
void defineCommandLine(CLI::App& app, Arguments& args) {
    app.set_help_flag(); // added again among the running options, where --help lists it
    // Options start with "-" on every system: a report named /races/week12.rpt is a report.
    app.allow_windows_style_options(false);
    // Must run before usageProblem, publishTarget or settingsFrom see args, since they follow the
    // option pointers that these functions store.
    addHeadingOptions(app, args);
    addReadingOptions(app, args);
    addPageOptions(app, args);
    addOutputOptions(app, args);
    addWatchOptions(app, args);
    addRunningOptions(app, args);
    // A positional, so whatever is not an option lands here. The empty group keeps it out of the
    // help's option lists, and the footer describes it instead. When it is missing, parseError
    // says so in its own words.
    app.add_option("REPORT", args.reports, "the reports to convert ('-': standard input)")
        ->required()
        ->group("");
    app.footer("REPORT '-' reads standard input (one REPORT only); its page goes to standard "
               "output unless -o names a file. An existing page is replaced only with -f. When "
               "two reports would have the same page (a.rpt and a.RPT, or two folders into one "
               "DIR), the later one fails and the earlier one's page stands. No page replaces a "
               "report of the same run, nor the file on standard input. An error in one "
               "report does not stop the others. With several reports a progress line shows on "
               "a terminal, and a summary \"N pages written, M failed\" ends the run.\n\n"
               "Exit status: 0 every page written, 1 any report failed, 2 usage error.");
    // The line and the width in the help come from the constants of the heading removal, so the
    // text follows when they change.
    const std::string firstLine = std::to_string(report::kFirstCandidateLine + 1);
    const std::string width = std::to_string(report::kInnerCompareWidth);
    // Replaces CLI11's own formatter. The map needs no entry for each group: one without a note
    // simply ends after its options.
    app.formatter(std::make_shared<HelpFormatter>(
        "Usage: rpt2html [OPTIONS] REPORT...",
        std::map<std::string, std::string>{
            {kHeadingGroup,
             "Copies of a marked heading that start on line " + firstLine +
                 " or later are removed, so the first page keeps its heading. A copy's first "
                 "and last lines must equal the heading's; the lines between need agree only "
                 "on their first " +
                 width + " characters. A marked heading that removes nothing gets a warning."},
            {kWatchGroup,
             "A report still open for writing is converted once its writer closes it, never "
             "half-written. The pages go where they would without --watch; a page there before "
             "the watch began is replaced only with -f. An error in one report is told and the "
             "watch goes on; Ctrl+C or SIGTERM ends it with status 0 once the page in hand is "
             "written."},
            {kReadingGroup, "A NUL byte ends a report's text; a warning says where and how much "
                            "was left out."},
        }));
}

std::optional<std::variant<PublishTarget, std::string>> publishTarget(const Arguments& args) {
    // Three outcomes: nothing when --publish was not given, else the target, or the text saying
    // why the URL was refused. After usageProblem has found nothing, the refusal has already been
    // ruled out.
    if (args.publishOpt->count() == 0) {
        return std::nullopt;
    }
    return parsePublishUrl(args.publish);
}

// Checks what CLI11 cannot express as an exclusion between two options. The first problem found is
// the one returned, so where several apply, the order of the tests decides what the user reads.
// Nothing is returned when the arguments fit together.
std::optional<std::string> usageProblem(const Arguments& args) {
    const bool many = args.reports.size() > 1;
    if (many && !args.page.empty()) {
        return "-o names the page of one REPORT; use -d for several";
    }
    for (const auto& r : args.reports) {
        // Standard input can be read only once and gives no file name to derive a page name from,
        // so it stands alone and goes without -d.
        if (r == "-" && many) {
            return "standard input ('-') can be the only REPORT";
        }
        if (r == "-" && !args.folder.empty()) {
            return "-d needs report files; standard input has no name";
        }
    }
    // Without one of the three there is no removal to show, and the run would print nothing of
    // use. --once alone does not count, as it only changes how a marked heading is removed.
    if (args.dryRun && args.headerFileOpt->count() == 0 && args.headerLinesOpt->count() == 0 &&
        !args.autoHeader) {
        return "--dry-run shows what --auto-header, --header-lines or --header-file would "
               "remove; give one of them";
    }
    // count() tells -o "" from no -o at all; the field is empty in both cases. Left alone, an
    // empty name would pass for an option not given.
    if (args.pageOpt->count() > 0 && args.page.empty()) {
        return "-o needs a page name ('-': standard output)";
    }
    if (args.folderOpt->count() > 0 && args.folder.empty()) {
        return "-d needs a folder name";
    }
    // Classic is what a run without --frame gets, so leaving the option out and naming classic are
    // treated alike, here and for --title below.
    const bool classic = args.frameOpt->count() == 0 || args.frame == "classic";
    // settingsFrom counts on this test: it dereferences the frame when a refresh is set, and the
    // classic page leaves no frame there.
    if (args.refreshOpt->count() > 0 && classic) {
        return "--refresh goes with --frame modern or a frame FILE; the classic page never "
               "changes";
    }
    // Asked before the other watch tests, so that where no watch is possible the user is not first
    // told to mend the arguments.
    if (args.watch && watchUnavailable()) {
        return watchUnavailable();
    }
    if (args.watch &&
        std::find(args.reports.begin(), args.reports.end(), "-") != args.reports.end()) {
        return "--watch needs report files or folders; standard input cannot be watched";
    }
    if (args.update && args.watch) {
        return "--update goes without --watch: the watch converts each report as it changes";
    }
    // The test is whether a report is newer than its page, so both must be files. Either "-", as
    // the page or as a report, leaves one side without a time.
    if (args.update && (args.page == "-" || std::find(args.reports.begin(), args.reports.end(),
                                                      "-") != args.reports.end())) {
        return "--update compares report files with page files; standard input and output "
               "have no times";
    }
    if (args.watch && args.dryRun) {
        return "--dry-run does not go with --watch; check the reports without --watch";
    }
    if (args.pollOpt->count() > 0 && !args.watch) {
        return "--poll goes with --watch";
    }
    if (args.publishOpt->count() > 0) {
        // Comes before the URL is parsed: where publishing is not possible at all, the reason
        // should not look like a mistake in the URL.
        if (const auto unavailable = publishUnavailable()) {
            return unavailable;
        }
        // Parsed here only to learn whether it is refused, so a bad URL ends the run before a
        // report is converted. publishTarget parses it again for use.
        const auto target = parsePublishUrl(args.publish);
        if (const auto* refused = std::get_if<std::string>(&target)) {
            return *refused;
        }
        if (args.dryRun) {
            return "--dry-run writes no page, so --publish has nothing to put";
        }
        // Only pages written to files are put on the server. A report on standard input is refused
        // even when -o names a file for its page.
        if (args.page == "-" ||
            std::find(args.reports.begin(), args.reports.end(), "-") != args.reports.end()) {
            return "--publish puts pages written to files; standard output cannot be published";
        }
    } else if (args.netrcFileOpt->count() > 0) {
        // Reached only without --publish. With it, the file is accepted here whatever the URL's
        // scheme.
        return "--netrc-file goes with --publish";
    }
    // The language goes into the modern page and the index, so either one is reason enough to
    // accept it. Without both, the option would have no effect, and the user is told so.
    if (args.langOpt->count() > 0 && args.frame != "modern" && !args.index) {
        return "--lang goes with --frame modern or --index; the classic page and a frame of "
               "your own say their own language";
    }
    if (args.titleOpt->count() > 0 && classic) {
        return "--title goes with --frame modern or a frame FILE; the classic page's title "
               "never changes";
    }
    return std::nullopt;
}

int usageError(const std::string& message) {
    // The message goes first, then the usage. The 2 is meant as the exit status, which the help's
    // footer gives for a usage error.
    say(message);
    writeErr(std::string(kUsage) + "\n");
    return 2;
}

// What CLI11 found wrong, said as this program says it.
int parseError(const CLI::App& app, const CLI::ParseError& e) {
    // CLI11 may raise this error for a requirement other than the reports, so the count is tested
    // too. In any other case the error falls through and keeps CLI11's wording.
    if (dynamic_cast<const CLI::RequiredError*>(&e) != nullptr &&
        app.get_option("REPORT")->count() == 0) {
        return usageError("no report given");
    }
    // Only arguments left over after parsing can be a mistyped option name. Other errors, such as
    // a refused value or two options that exclude each other, already say what is wrong.
    if (dynamic_cast<const CLI::ExtrasError*>(&e) == nullptr) {
        return usageError(e.what());
    }
    std::string unknown;
    for (const std::string& extra : app.remaining()) {
        // Picks the first leftover that looks like an option. A lone "-" means standard input, so
        // it does not count.
        if (extra.size() > 1 && extra[0] == '-') {
            // The value is cut off so that it does not add to the distance: "--forse=1" is looked
            // up as "--forse". Without "=", find gives npos and the whole text stays.
            unknown = extra.substr(0, extra.find('='));
            break;
        }
    }
    if (unknown.empty()) {
        return usageError(e.what());
    }
    std::vector<std::string> names;
    for (const CLI::Option* option : app.get_options()) {
        // Only long names are offered. A short one is a single letter, and nearly every mistyped
        // letter would be close to it.
        for (const std::string& name : option->get_lnames()) {
            names.push_back("--" + name);
        }
    }
    const auto meant = nearest(unknown, names);
    return slipError("unknown option " + unknown +
                     (meant ? "; did you mean " + *meant + "?" : std::string()));
}

// The settings the command line asks for: the frame and the heading file are read, the
// output folder made. Prints the error and returns nothing when one fails.
std::optional<Settings> settingsFrom(const Arguments& args) {
    // Expects arguments that parsed without error and in which usageProblem found nothing; some
    // values below are dereferenced on that ground. The folder is made last, so a bad frame or
    // heading file leaves no new folder behind.
    Settings settings;
    settings.autoHeader = args.autoHeader;
    settings.once = args.once;
    settings.dryRun = args.dryRun;
    settings.force = args.force;
    settings.quiet = args.quiet;
    settings.verbose = args.verbose;
    if (!args.encoding.empty()) {
        settings.reading = *report::readingNamed(args.encoding);
    }
    // Goes by count() and not by the text, so an empty title given on purpose is passed on as a
    // title and does not fall back to the report's.
    if (args.titleOpt->count() > 0) {
        settings.title = args.title;
    }
    // Without the option, the default in Settings stands.
    if (args.langOpt->count() > 0) {
        settings.lang = args.lang;
    }
    if (args.headerLinesOpt->count() > 0) {
        settings.headerLines = parseRange(args.headerLines);
    }
    try {
        // For the classic page neither branch is taken and the frame stays empty, which is how the
        // converter recognises it.
        if (args.frame == "modern") {
            settings.frame = report::PageTemplate::modern();
        } else if (args.frameOpt->count() > 0 && args.frame != "classic") {
            // A slip in the name of a frame of ours rather than a file of one's own.
            const auto meant = nearest(args.frame, {"classic", "modern"});
            // A file that exists is used even when its name resembles a built-in one. Only a
            // missing one brings the suggestion: "moden" is 1 from "modern", within the limit for
            // five letters. A name like neither goes on to fromFile.
            if (meant && !std::filesystem::exists(report::pathFromUtf8(args.frame))) {
                say("--frame " + args.frame + ": no such frame file; did you mean " + *meant + "?");
                return std::nullopt;
            }
            settings.frame = report::PageTemplate::fromFile(args.frame);
        }
    } catch (const report::ReportError& e) {
        say(e.what());
        return std::nullopt;
    }
    if (args.refresh > 0) {
        // Must follow the choice of frame above, since it replaces that frame with its reloading
        // form. usageProblem has refused a refresh without a frame, so there is one to
        // dereference.
        settings.frame = settings.frame->live(args.refresh);
        settings.live = true;
    }
    if (args.headerFileOpt->count() > 0) {
        try {
            // Read as a report is, whatever --encoding says of the reports.
            report::LineList heading;
            const report::Loaded loaded = heading.loadFromFile(args.headerFile);
            // A NUL ends a heading's text as it does a report's, so the heading compared may be
            // shorter than the file. The run goes on with what came before it.
            if (loaded.nul && !settings.quiet) {
                say("warning: heading file: " +
                    report::nulCutMessage(args.headerFile, *loaded.nul));
            }
            // Noted while the list still holds the text, because the next line takes the text out
            // of it. Bytes and encoding travel together, so that each report can recode the
            // heading into its own encoding.
            const report::Encoding read = heading.encoding();
            settings.headerFile = Settings::Text{heading.takeText(), read};
            // The name serves the warning for a heading found nowhere in a report; the file is not
            // opened again.
            settings.headerFileName = args.headerFile;
        } catch (const report::ReportError& e) {
            say(std::string("heading file: ") + e.what());
            return std::nullopt;
        }
    }
    if (!args.folder.empty()) {
        std::error_code ec;
        // Makes missing parent folders too, and a folder already there is no error. The error code
        // keeps a failure from throwing, so it is told below like the others.
        std::filesystem::create_directories(report::pathFromUtf8(args.folder), ec);
        if (ec) {
            say("Cannot create folder " + args.folder + ": " + ec.message());
            return std::nullopt;
        }
    }
    return settings;
}

} // namespace cli
