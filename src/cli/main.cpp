// rpt2html: turns race reports into the same HTML pages the window saves.

#include "cli/Batch.h"
#include "cli/Console.h"
#include "cli/Index.h"
#include "cli/Options.h"
#include "cli/Publish.h"
#include "cli/Watch.h"
#include "system/Paths.h"
#include "system/PendingFile.h"
#include "system/Process.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

namespace {

// The number always comes first and only 1 takes the singular: 1 gives "1 page", 0 gives "0
// pages".
std::string plural(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// --update: a report whose page is at least as new as it stands. Without an index to list
// it, it is left out of the plan; with one, it is read for its title only.
std::vector<cli::Planned> upToDate(std::vector<cli::Planned> plan, bool titlesWanted) {
    namespace fs = std::filesystem;
    std::vector<cli::Planned> kept;
    for (cli::Planned& item : plan) {
        // With error codes last_write_time does not throw. A page that does not exist yet sets
        // pageError, so its report counts as changed and stays in the plan.
        std::error_code pageError;
        std::error_code reportError;
        const auto page = fs::last_write_time(sys::pathFromUtf8(item.job.page), pageError);
        const auto report = fs::last_write_time(sys::pathFromUtf8(item.job.report), reportError);
        // Equal times count as up to date. An item that already has an error never does, so it is
        // kept and convertAll still receives it.
        item.upToDate = !item.error && !pageError && !reportError && page >= report;
        if (!item.upToDate || titlesWanted) {
            kept.push_back(std::move(item));
        }
    }
    return kept;
}

} // namespace

// Goes one of two ways once the arguments are checked. With --watch it hands everything to
// cli::watch and returns its status. Otherwise it plans the pages, checks the index against that
// plan, converts, writes the index and uploads, in that order, since each step uses the results of
// the one before. The status of such a run is 1 if a report, the index or an upload failed.
int main(int argc, char** argv) {
    sys::prepareProcess();
    // Each thread converts report after report.
    sys::keepFreedMemory();
    // CLI11 takes them as main's argv.
    std::vector<std::string> arguments = sys::commandLineArguments(argc, argv);
    // These pointers lead into the strings of `arguments`, which must stay unchanged until the
    // parse is over.
    std::vector<char*> argvUtf8;
    for (std::string& a : arguments) {
        argvUtf8.push_back(a.data());
    }
    // The closing null that main's argv has; the count given to parse leaves it out.
    argvUtf8.push_back(nullptr);

    CLI::App app{"Convert race reports (.rpt) into HTML pages, removing the page headings that "
                 "later pages repeat. Each page goes beside its report under the report's name "
                 "with the extension .html (week12.rpt gives week12.html), or into DIR with -d.",
                 "rpt2html"};
    cli::Arguments args;
    cli::defineCommandLine(app, args);
    // CLI11 reports help and version by throwing types derived from ParseError, so their handlers
    // must stand before the one for ParseError, or both would end as errors.
    try {
        app.parse(static_cast<int>(arguments.size()), argvUtf8.data());
    } catch (const CLI::CallForHelp&) {
        std::cout << app.help();
        return 0;
    } catch (const CLI::CallForVersion& e) {
        std::cout << e.what() << '\n';
        return 0;
    } catch (const CLI::ParseError& e) {
        return cli::parseError(app, e);
    }
    // Expanded before the usage check, so that the check and the later counts of reports see the
    // names the patterns stand for.
    args.reports = sys::expandWildcards(args.reports);
    if (const auto problem = cli::usageProblem(args)) {
        return cli::usageError(*problem);
    }
    const std::optional<cli::Settings> prepared = cli::settingsFrom(args);
    if (!prepared) {
        return 1;
    }
    cli::Settings settings = *prepared;
    // --update replaces the pages of the reports that changed: that is what it is for.
    settings.force = settings.force || args.update;

    // Both std::get calls below need this to hold a PublishTarget whenever it holds anything;
    // another alternative would throw std::bad_variant_access.
    const auto target = cli::publishTarget(args);
    cli::PublishOptions publishing;
    // Asked by count, so that netrcFile keeps its default unless the option was given.
    if (args.netrcFileOpt->count() > 0) {
        publishing.netrcFile = args.netrcFile;
    }
    if (args.watch) {
        cli::Console console(false, 0);
        // watch gets only a pointer to it, so it lives in this scope until watch returns. Declared
        // after console, which it is given, it is destroyed first.
        std::optional<cli::Publisher> publisher;
        if (target) {
            publishing.tellArrivals = !settings.quiet;
            publishing.keepTrying = true;
            publisher.emplace(std::get<cli::PublishTarget>(*target), publishing, console);
        }
        std::optional<std::string> index;
        if (args.index) {
            const auto folder = cli::watchIndexFolder(args.folder, args.page, args.reports);
            if (!folder) {
                return cli::usageError("--index needs -d DIR, or pages that all go to one folder");
            }
            index = sys::utf8Of(*folder / "index.html");
        }
        // The values fill WatchPlan by position: a member added or moved there must be added or
        // moved here too.
        return cli::watch({args.reports, args.page,
                           args.folder.empty() ? std::nullopt : std::optional(args.folder),
                           args.poll, publisher ? &*publisher : nullptr, index, args.refresh},
                          settings, console);
    }
    // Before the threads start, so that each inherits the signals held back for it.
    sys::removePendingPagesOnSignal();
    cli::PagePlan pages(args.page, args.folder.empty() ? std::nullopt : std::optional(args.folder));
    pages.add(args.reports);
    std::vector<cli::Planned> plan = pages.items();
    std::optional<std::filesystem::path> index;
    // Checked on the whole plan, before --update thins it and before any page is converted, so
    // that the page of an up-to-date report is protected from the index as well.
    if (args.index) {
        index = cli::indexFolder(args.folder, plan);
        if (!index) {
            return cli::usageError("--index needs -d DIR, or pages that all go to one folder");
        }
        *index /= "index.html";
        // The same test as two pages': one file as the file system tells them apart.
        const std::string indexPath = sys::utf8Of(*index);
        const std::string indexKey = cli::fileKey(indexPath);
        for (const auto& item : plan) {
            if (cli::fileKey(item.job.page) == indexKey) {
                return cli::usageError("--index would replace the page of " + item.job.report);
            }
        }
        if (pages.isAReport(indexPath)) {
            return cli::usageError("--index would replace " + indexPath +
                                   ", which is a report of this run");
        }
    }
    std::size_t leftOut = 0; // up to date, and not read at all
    if (args.update) {
        plan = upToDate(std::move(plan), index.has_value());
        // Counts on one plan item for each report. Of 10 reports with 4 up to date, the plan keeps
        // 6 and leftOut is 4; with an index it keeps all 10 and leftOut is 0.
        leftOut = args.reports.size() - plan.size();
    }
    cli::Console console(!settings.quiet, plan.size());
    // A dry run prints each report's lines in the order the reports were given.
    const unsigned threads = settings.dryRun ? 1
                             : args.jobs > 0 ? static_cast<unsigned>(args.jobs)
                                             : sys::usableProcessors();
    // outcome.titles is read below by the plan's positions, titles[i] for plan[i], so the plan
    // must not be thinned or reordered from here on.
    const cli::Outcome outcome = cli::convertAll(plan, settings, threads, console);
    // Asks how many reports were given, not how many --update left in the plan. With 3 written, 1
    // failed and 2 up to date it says "3 pages written, 1 failed, 2 up to date".
    if (args.reports.size() > 1 && !settings.quiet) {
        cli::writeErr("rpt2html: " +
                      (settings.dryRun
                           ? plural(outcome.written, "report", "reports") + " checked, " +
                                 std::to_string(outcome.failed) + " failed; no page written"
                           : plural(outcome.written, "page", "pages") + " written, " +
                                 std::to_string(outcome.failed) + " failed" +
                                 (args.update ? ", " + std::to_string(outcome.upToDate + leftOut) +
                                                    " up to date"
                                              : std::string())) +
                      "\n");
    }
    // False also when no index was wanted or in a dry run, which is why the exit test below asks
    // for both again.
    const bool indexWritten =
        index && !settings.dryRun && cli::writeIndex(*index, plan, outcome, settings, args.refresh);
    // Stays true without a target, so that the exit status then rests on the conversion and the
    // index alone.
    bool published = true;
    if (target) {
        std::vector<std::string> written;
        // An up-to-date report may have a title, read for the index, but its page was not written
        // in this run and is not uploaded.
        for (std::size_t i = 0; i < plan.size(); ++i) {
            if (outcome.titles[i] && !plan[i].upToDate) {
                written.push_back(plan[i].job.page);
            }
        }
        // Put last, after the pages it lists.
        if (indexWritten) {
            written.push_back(sys::utf8Of(*index));
        }
        cli::Console uploads(!settings.quiet, written.size());
        cli::Publisher publisher(std::get<cli::PublishTarget>(*target), publishing, uploads);
        for (const std::string& page : written) {
            publisher.put(page);
        }
        published = publisher.finish();
        uploads.close();
    }
    // Tested only after the uploads, so a failed index does not keep the written pages from being
    // published.
    if (index && !settings.dryRun && !indexWritten) {
        return 1;
    }
    // The conditional binds more loosely than ||, so either failure gives 1.
    return outcome.failed > 0 || !published ? 1 : 0;
}
