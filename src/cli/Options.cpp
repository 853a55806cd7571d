/*
 * Turns the command line into the settings a run needs, in stages that depend on their order.
 * defineCommandLine ties CLI11's options to the fields of one Arguments object and keeps pointers
 * to some of the options there, so that count() can later tell an option given from one left out.
 * While parsing, CLI11 runs the checks on single values; parseError words what it refuses.
 * usageProblem then judges the options in combination, and settingsFrom comes last, reading the
 * frame and heading files and relying on what the earlier stages refused.
 */
#include "cli/Options.h"

#include "cli/Console.h"
#include "cli/Convert.h"
#include "cli/Help.h"
#include "cli/OptionTable.h"
#include "cli/Publish.h"
#include "cli/Watch.h"
#include "report/DeleteHeaders.h"
#include "report/LineList.h"
#include "report/Page.h"
#include "report/Refresh.h"
#include "system/DeviceNames.h"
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

// Nothing derives this text from the option table, so a new or renamed option has to be changed
// here as well. usageError prints it whole; slipError points to --help instead.
constexpr const char* kUsage =
    "usage: rpt2html [--header-lines FIRST-LAST | --header-file FILE | --auto-header] [--once]\n"
    "                [--dry-run] [-o PAGE | -d DIR] [-f] [--update] [--index] [-j N]\n"
    "                [-q | --verbose] [--encoding NAME] [--frame classic|modern|FILE]\n"
    "                [--title TEXT] [--lang TAG] [--refresh SECONDS]\n"
    "                [--publish URL [--netrc-file FILE]] REPORT...\n"
    "       rpt2html --watch [--poll SECONDS] [OPTIONS] REPORT-or-FOLDER...";

// The option named `longName` in the option table, as the table tells of it.
template <typename T> CLI::Option* addOption(CLI::App& app, std::string_view longName, T& into) {
    // A name missing from the table throws std::logic_error here, while the options are being
    // defined, so a mismatch shows on every run and not just when the option is used.
    const OptionText& text = optionText(longName);
    // CLI11 keeps a reference to `into` and writes the parsed value through it, so the variable
    // must stay in place until parsing is over. option_text puts the table's value name where
    // CLI11 would print its own type name.
    return app.add_option(std::string(text.names), into, std::string(text.help))
        ->option_text(std::string(text.value))
        ->group(std::string(text.group));
}

// Flags get no option_text, as they take no value; `into` must outlive the parse here too.
CLI::Option* addFlag(CLI::App& app, std::string_view longName, bool& into) {
    const OptionText& text = optionText(longName);
    return app.add_flag(std::string(text.names), into, std::string(text.help))
        ->group(std::string(text.group));
}

void addHeadingOptions(CLI::App& app, Arguments& args) {
    // A CLI11 check answers with an empty string to accept the value and with a message to refuse
    // it. It sees the text as typed; settingsFrom runs parseRange again to get the range itself.
    auto* lines =
        addOption(app, "--header-lines", args.headerLines)->check([](const std::string& v) {
            return parseRange(v) ? std::string() : "expected FIRST-LAST, as in 3-10";
        });
    auto* file = addOption(app, "--header-file", args.headerFile);
    auto* found = addFlag(app, "--auto-header", args.autoHeader);
    // CLI11 records an exclusion on both options, so these two calls cover all three pairs: file
    // with lines, file with found, and lines with found.
    file->excludes(lines, found);
    lines->excludes(found);
    addFlag(app, "--once", args.once);
    addFlag(app, "--dry-run", args.dryRun);
    // The app owns the options and these are plain pointers, so the app must live as long as
    // anything still asks them for count().
    args.headerLinesOpt = lines;
    args.headerFileOpt = file;
}

void addReadingOptions(CLI::App& app, Arguments& args) {
    // The same lookup serves again in settingsFrom, which dereferences its result without a test
    // because a name unknown here ends the parse.
    addOption(app, "--encoding", args.encoding)->check([](const std::string& v) {
        return report::readingNamed(v) ? std::string()
                                       : "expected utf-8, windows-1252, utf-16le or utf-16be";
    });
}

void addPageOptions(CLI::App& app, Arguments& args) {
    args.frameOpt = addOption(app, "--frame", args.frame);
    args.titleOpt = addOption(app, "--title", args.title);
    args.langOpt = addOption(app, "--lang", args.lang)->check([](const std::string& v) {
        return report::isLanguageTag(v) ? std::string()
                                        : "expected a language tag such as en, fr or pt-BR";
    });
}

void addOutputOptions(CLI::App& app, Arguments& args) {
    auto* page = addOption(app, "--output", args.page);
    auto* folder = addOption(app, "--directory", args.folder);
    // Once both have values the two would name competing places for the page; later code can
    // therefore take it that at most one was given.
    page->excludes(folder);
    addFlag(app, "--force", args.force);
    addFlag(app, "--update", args.update);
    addFlag(app, "--index", args.index);
    args.pageOpt = page;
    args.folderOpt = folder;
    // The URL gets no check at this point: usageProblem parses it, after first asking whether
    // publishing is available at all.
    args.publishOpt = addOption(app, "--publish", args.publish);
    args.netrcFileOpt = addOption(app, "--netrc-file", args.netrcFile);
}

void addRunningOptions(CLI::App& app, Arguments& args) {
    // Both ends of the range are allowed: 1 and 1024 pass, 0 and 1025 are refused. The test for no
    // number comes first, since the range test dereferences n.
    addOption(app, "--jobs", args.jobs)->check([](const std::string& v) {
        const auto n = parseNumber(v);
        return !n                    ? v + ": not a number"
               : *n < 1 || *n > 1024 ? v + ": not in range 1 to 1024"
                                     : std::string();
    });
    auto* quiet = addFlag(app, "--quiet", args.quiet);
    auto* verbose = addFlag(app, "--verbose", args.verbose);
    quiet->excludes(verbose);
    const OptionText& help = optionText("--help");
    app.set_help_flag(std::string(help.names), std::string(help.help))
        ->group(std::string(help.group));
    const OptionText& version = optionText("--version");
    app.set_version_flag(std::string(version.names), std::string("rpt2html ") + TALVORA_VERSION,
                         std::string(version.help))
        ->group(std::string(version.group));
}

// Seconds as a decimal number, as in 2 or 0.5.
std::optional<double> parseSeconds(const std::string& text) {
    double seconds = 0;
    const char* end = text.data() + text.size();
    // The fixed format takes no exponent, and from_chars ignores the locale, so the decimal sign
    // is a point everywhere.
    const auto [stop, error] = std::from_chars(text.data(), end, seconds, std::chars_format::fixed);
    // Requiring stop to reach the end refuses trailing text: "0.5" is read whole, but "5s" stops
    // at the s and "1e3" at the e, and both yield nothing.
    if (text.empty() || error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return seconds;
}

void addWatchOptions(CLI::App& app, Arguments& args) {
    addFlag(app, "--watch", args.watch);
    // parseSeconds serves just to word the refusal; the value that lands in args.poll is converted
    // by CLI11 itself.
    args.pollOpt = addOption(app, "--poll", args.poll)->check([](const std::string& v) {
        const auto s = parseSeconds(v);
        return !s                        ? v + ": not a number of seconds"
               : *s < 0.01 || *s > 86400 ? v + ": not in range 0.01 to 86400"
                                         : std::string();
    });
    // Whole seconds from 1 up, so a value above zero in args.refresh can stand for "asked for" in
    // settingsFrom.
    args.refreshOpt = addOption(app, "--refresh", args.refresh)->check([](const std::string& v) {
        const auto n = parseNumber(v);
        return !n                     ? v + ": not a whole number of seconds"
               : *n < 1 || *n > 86400 ? v + ": not in range 1 to 86400"
                                      : std::string();
    });
}

// A slip of the keyboard: the message, and where to read more, without the whole usage.
int slipError(const std::string& message) {
    say(message);
    writeErr("Try 'rpt2html --help'\n");
    return 2;
}

// How many letters must change to turn one word into the other.
std::size_t editDistance(std::string_view a, std::string_view b) {
    // A single row of the usual distance table is kept. After round i, row[j] is the number of
    // changes between the first i letters of a and the first j of b; before any round it is j, the
    // letters to insert into an empty word. Letters are bytes here, so an accented UTF-8 letter
    // may count as more than one.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) {
        row[j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // The value one row up and one column left, which is overwritten before it is needed; it
        // has to be saved ahead of setting row[0].
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            // The cheapest of dropping a letter of a, inserting a letter of b, or going on from
            // the diagonal, which costs 1 when the letters differ and 0 when they match. Two
            // swapped letters therefore count as 2.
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
    // One past the largest distance accepted, as the test below is strict. "--ouput" has 7
    // letters, so 7 / 3 = 2 changes are allowed and the limit is 3; "--output" at distance 1 is
    // taken. Words of up to 5 letters allow one change. On a tie the earlier word stays.
    std::size_t bestDistance = std::max<std::size_t>(1, typed.size() / 3) + 1;
    for (const std::string& word : words) {
        if (const std::size_t d = editDistance(typed, word); d < bestDistance) {
            bestDistance = d;
            best = word;
        }
    }
    return best;
}

} // namespace

// Must run before the parse, and both objects must stay in place through it: the app writes into
// args, and args points back to options the app owns.
void defineCommandLine(CLI::App& app, Arguments& args) {
    app.set_help_flag(); // added again among the running options, where --help lists it
    // Options start with "-" on every system: a report named /races/week12.rpt is a report.
    app.allow_windows_style_options(false);
    addHeadingOptions(app, args);
    addReadingOptions(app, args);
    addPageOptions(app, args);
    addOutputOptions(app, args);
    addWatchOptions(app, args);
    addRunningOptions(app, args);
    // required() makes CLI11 throw the RequiredError that parseError turns into "no report given".
    // The empty group hides REPORT from the option lists; the footer tells of it instead.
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
    // The constant is one less than the line number told to the user. Building the text from the
    // constants keeps the help in step when either is changed.
    const std::string firstLine = std::to_string(report::kFirstCandidateLine + 1);
    const std::string width = std::to_string(report::kInnerCompareWidth);
    app.formatter(std::make_shared<HelpFormatter>(
        "Usage: rpt2html [OPTIONS] REPORT...",
        std::map<std::string, std::string>{
            {std::string(kHeadingGroup),
             "Copies of a marked heading that start on line " + firstLine +
                 " or later are removed, so the first page keeps its heading. A copy's first "
                 "and last lines must equal the heading's; the lines between need agree only "
                 "on their first " +
                 width + " characters. A marked heading that removes nothing gets a warning."},
            {std::string(kWatchGroup),
             "A report still open for writing is converted once its writer closes it, never "
             "half-written. The pages go where they would without --watch; a page there before "
             "the watch began is replaced only with -f. An error in one report is told and the "
             "watch goes on; Ctrl+C or SIGTERM ends it with status 0 once the page in hand is "
             "written."},
            {std::string(kReadingGroup),
             "A NUL byte ends a report's text; a warning says where and how much "
             "was left out."},
        }));
}

std::optional<std::variant<PublishTarget, std::string>> publishTarget(const Arguments& args) {
    // Three outcomes: nothing without --publish, a target when the URL parses, or a string saying
    // why it was refused. Counting, not testing for empty text, sends an empty URL to the parser
    // too.
    if (args.publishOpt->count() == 0) {
        return std::nullopt;
    }
    return parsePublishUrl(args.publish);
}

// Call after a successful parse, as the counts mean nothing before it. The first problem found is
// the one returned, so the order of the tests decides which message a line with several faults
// gets; no value means the combination is acceptable.
std::optional<std::string> usageProblem(const Arguments& args) {
    const bool many = args.reports.size() > 1;
    // An empty page name passes here even with several reports and is caught below, where count()
    // shows that -o was given.
    if (many && !args.page.empty()) {
        return "-o names the page of one REPORT; use -d for several";
    }
    for (const auto& r : args.reports) {
        if (r == "-" && many) {
            return "standard input ('-') can be the only REPORT";
        }
        // With several reports the test above has already returned, so "-" is the single REPORT
        // here.
        if (r == "-" && !args.folder.empty()) {
            return "-d needs report files; standard input has no name";
        }
    }
    if (args.dryRun && args.headerFileOpt->count() == 0 && args.headerLinesOpt->count() == 0 &&
        !args.autoHeader) {
        return "--dry-run shows what --auto-header, --header-lines or --header-file would "
               "remove; give one of them";
    }
    // Elsewhere an empty page or folder stands for "not given", so an option given with empty text
    // must be stopped here or it would be silently ignored.
    if (args.pageOpt->count() > 0 && args.page.empty()) {
        return "-o needs a page name ('-': standard output)";
    }
    if (args.folderOpt->count() > 0 && args.folder.empty()) {
        return "-d needs a folder name";
    }
    // True for no --frame as well as for --frame classic. In these cases settingsFrom leaves
    // settings.frame unset, and refusing --refresh here is what lets it call live() on the frame
    // without a test.
    const bool classic = args.frameOpt->count() == 0 || args.frame == "classic";
    if (args.refreshOpt->count() > 0 && classic) {
        return "--refresh goes with --frame modern or a frame FILE; the classic page never "
               "changes";
    }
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
    // Either end on a standard stream is enough to refuse: "-" as the page, or "-" among the
    // reports.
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
        // Asked before the URL is parsed, so where publishing is unavailable the user learns that
        // first and not a fault in the URL.
        if (const auto unavailable = publishUnavailable()) {
            return unavailable;
        }
        const auto target = parsePublishUrl(args.publish);
        if (const auto* refused = std::get_if<std::string>(&target)) {
            return *refused;
        }
        if (args.dryRun) {
            return "--dry-run writes no page, so --publish has nothing to put";
        }
        if (args.page == "-" ||
            std::find(args.reports.begin(), args.reports.end(), "-") != args.reports.end()) {
            return "--publish puts pages written to files; standard output cannot be published";
        }
    } else if (args.netrcFileOpt->count() > 0) {
        return "--netrc-file goes with --publish";
    }
    // Stricter than the rule for --title below: a frame file accepts a title but not a language.
    // --index lifts the rule whatever the frame.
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

// For faults in how options are combined or valued; slipError is the shorter form for a mistyped
// name. Both return 2, the usage status the help's footer promises.
int usageError(const std::string& message) {
    say(message);
    writeErr(std::string(kUsage) + "\n");
    return 2;
}

// What CLI11 found wrong, said as this program says it.
int parseError(const CLI::App& app, const CLI::ParseError& e) {
    // CLI11 also throws its calls for help and version as ParseErrors. They get no case of their
    // own here and would come out as usage errors with status 2, so they have to be handled before
    // this is called. A RequiredError with reports present falls through to CLI11's own wording.
    if (dynamic_cast<const CLI::RequiredError*>(&e) != nullptr &&
        app.get_option("REPORT")->count() == 0) {
        return usageError("no report given");
    }
    if (dynamic_cast<const CLI::ExtrasError*>(&e) == nullptr) {
        return usageError(e.what());
    }
    std::string unknown;
    // The first leftover that looks like an option is the one reported, cut at "=" so that
    // "--ouput=a.html" becomes "--ouput". A lone "-" means a standard stream and is passed over.
    for (const std::string& extra : app.remaining()) {
        if (extra.size() > 1 && extra[0] == '-') {
            unknown = extra.substr(0, extra.find('='));
            break;
        }
    }
    if (unknown.empty()) {
        return usageError(e.what());
    }
    std::vector<std::string> names;
    for (const CLI::Option* option : app.get_options()) {
        // CLI11 stores long names without their dashes; they are put back so that they compare
        // evenly with what was typed. REPORT has no long name and adds nothing, and short names
        // are not suggested.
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
    // Expects arguments that usageProblem found no fault with; two dereferences below rest on that
    // and on the parse checks. The folder is made last, so a frame or heading file that cannot be
    // read leaves no new folder behind.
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
    if (args.titleOpt->count() > 0) {
        settings.title = args.title;
    }
    if (args.langOpt->count() > 0) {
        settings.lang = args.lang;
    }
    if (args.headerLinesOpt->count() > 0) {
        settings.headerLines = parseRange(args.headerLines);
    }
    try {
        if (args.frame == "modern") {
            settings.frame = report::PageTemplate::modern();
        } else if (args.frameOpt->count() > 0 && args.frame != "classic") {
            // A slip in the name of a frame of ours rather than a file of one's own.
            const auto meant = nearest(args.frame, {"classic", "modern"});
            // "modren" is two changes from "modern" and gets the hint, unless a file of that name
            // exists, which is then used as the frame. A name far from both, such as page.html,
            // goes straight to fromFile.
            if (meant && !std::filesystem::exists(sys::pathFromUtf8(args.frame))) {
                say("--frame " + args.frame + ": no such frame file; did you mean " + *meant + "?");
                return std::nullopt;
            }
            settings.frame = report::PageTemplate::fromFile(args.frame);
        }
    } catch (const sys::ReportError& e) {
        say(e.what());
        return std::nullopt;
    }
    // The frame is surely set here: usageProblem refuses --refresh with the classic page, and any
    // other frame was loaded above.
    if (args.refresh > 0) {
        settings.frame = settings.frame->live(args.refresh);
        settings.live = true;
    }
    if (args.headerFileOpt->count() > 0) {
        try {
            // Read as a report is, whatever --encoding says of the reports.
            report::LineList heading;
            const report::Loaded loaded = heading.loadFromFile(args.headerFile);
            // A NUL byte shortens the heading but does not fail the run; the text before it is
            // still used, and --quiet drops the warning.
            if (loaded.nul && !settings.quiet) {
                say("warning: heading file: " +
                    report::nulCutMessage(args.headerFile, *loaded.nul));
            }
            // Asked before takeText, so the answer cannot depend on what taking the text leaves in
            // the list.
            const report::Encoding read = heading.encoding();
            settings.headerFile = Settings::Text{heading.takeText(), read};
            settings.headerFileName = args.headerFile;
        } catch (const sys::ReportError& e) {
            say(std::string("heading file: ") + e.what());
            return std::nullopt;
        }
    }
    // Tested ahead of create_directories, so that a device name is refused with its reason and no
    // attempt is made to create it.
    if (const std::string device = sys::deviceNamed(args.folder); !device.empty()) {
        say("Cannot create folder " + args.folder + ": " + device +
            " is a device on Windows, not a folder");
        return std::nullopt;
    }
    if (!args.folder.empty()) {
        std::error_code ec;
        // Makes missing parent folders too. A folder already there is no error but returns false,
        // hence the test of ec and not of the result; this form reports failure through ec instead
        // of throwing.
        std::filesystem::create_directories(sys::pathFromUtf8(args.folder), ec);
        if (ec) {
            say("Cannot create folder " + args.folder + ": " + ec.message());
            return std::nullopt;
        }
    }
    return settings;
}

} // namespace cli
