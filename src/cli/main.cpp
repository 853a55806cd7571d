// rpt2html: turns race reports into the same HTML pages the window saves.

#include "cli/Batch.h"
#include "cli/Console.h"
#include "cli/Index.h"
#include "cli/Options.h"
#include "cli/Watch.h"
#include "system/Process.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

std::string plural(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

} // namespace

int main(int argc, char** argv) {
    report::prepareProcess();
    // Each thread converts report after report.
    report::keepFreedMemory();
    // CLI11 takes them as main's argv.
    std::vector<std::string> arguments = report::commandLineArguments(argc, argv);
    std::vector<char*> argvUtf8;
    for (std::string& a : arguments) {
        argvUtf8.push_back(a.data());
    }
    argvUtf8.push_back(nullptr);

    CLI::App app{"Convert race reports (.rpt) into HTML pages, removing the page headings that "
                 "later pages repeat. Each page goes beside its report under the report's name "
                 "with the extension .html (week12.rpt gives week12.html), or into DIR with -d.",
                 "rpt2html"};
    cli::Arguments args;
    cli::defineCommandLine(app, args);
    try {
        app.parse(static_cast<int>(arguments.size()), argvUtf8.data());
    } catch (const CLI::CallForHelp&) {
        std::cout << app.help();
        return 0;
    } catch (const CLI::CallForVersion& e) {
        std::cout << e.what() << '\n';
        return 0;
    } catch (const CLI::ParseError& e) {
        return cli::usageError(e.what());
    }
    args.reports = report::expandWildcards(args.reports);
    if (const auto problem = cli::usageProblem(args)) {
        return cli::usageError(*problem);
    }
    const std::optional<cli::Settings> prepared = cli::settingsFrom(args);
    if (!prepared) {
        return 1;
    }
    const cli::Settings& settings = *prepared;

    if (args.watch) {
        cli::Console console(false, 0);
        return cli::watch({args.reports, args.page,
                           args.folder.empty() ? std::nullopt : std::optional(args.folder),
                           args.poll},
                          settings, console);
    }
    const auto plan = cli::planPages(
        args.reports, args.page, args.folder.empty() ? std::nullopt : std::optional(args.folder));
    std::optional<std::filesystem::path> index;
    if (args.index) {
        index = cli::indexFolder(args.folder, plan);
        if (!index) {
            return cli::usageError("--index needs -d DIR, or pages that all go to one folder");
        }
        *index /= "index.html";
        for (const auto& item : plan) {
            if (report::pathFromUtf8(item.job.page).lexically_normal() ==
                index->lexically_normal()) {
                return cli::usageError("--index would replace the page of " + item.job.report);
            }
        }
    }
    cli::Console console(!settings.quiet, plan.size());
    // A dry run prints each report's lines in the order the reports were given.
    const unsigned threads = settings.dryRun ? 1
                             : args.jobs > 0 ? static_cast<unsigned>(args.jobs)
                                             : report::usableProcessors();
    const cli::Outcome outcome = cli::convertAll(plan, settings, threads, console);
    if (args.reports.size() > 1 && !settings.quiet) {
        cli::writeErr("rpt2html: " +
                      (settings.dryRun
                           ? plural(outcome.written, "report", "reports") + " checked, " +
                                 std::to_string(outcome.failed) + " failed; no page written"
                           : plural(outcome.written, "page", "pages") + " written, " +
                                 std::to_string(outcome.failed) + " failed") +
                      "\n");
    }
    if (index && !settings.dryRun && !cli::writeIndex(*index, plan, outcome, settings.force)) {
        return 1;
    }
    return outcome.failed > 0 ? 1 : 0;
}
