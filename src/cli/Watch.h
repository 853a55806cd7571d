#pragma once

#include "cli/Console.h"
#include "cli/Convert.h"
#include "cli/Publish.h"
#include "system/FolderWatch.h"

#include <optional>
#include <string>
#include <vector>

namespace cli {

// What to watch and where the pages go.
struct WatchPlan {
    // Reports, and folders whose every *.rpt (any letter case, not below them) is a report.
    std::vector<std::string> targets;
    std::string page;                  // -o: the page of the one report
    std::optional<std::string> folder; // -d
    // Seconds between looks at the reports' sizes and times; 0: the kernel tells of changes.
    double pollSeconds = 0;
    // Where each page written is also put, if anywhere.
    Publisher* publisher = nullptr;
    // The index kept current, if any: written again after each page, listing every page
    // the watch wrote, in the order of the pages' names.
    std::optional<std::string> index;
    // Its reload time (--refresh), or 0.
    unsigned refresh = 0;
};

// Converts every report now, and again each time one is written and closed or moved in,
// until SIGINT or SIGTERM; a page in hand is finished first. A report still open for
// writing is left until its writer closes it. Pages this run wrote are replaced; a page
// that was there before only with settings.force, as is the index. An error in one report
// is told and the
// watch goes on. Returns the exit status: 0 after the signal, 1 when the watch cannot
// start or nothing is left to watch.
int watch(const WatchPlan& plan, const Settings& settings, Console& console);

// Why --watch cannot run on this system, as a usage error says it; nothing where it can.
inline std::optional<std::string> watchUnavailable() {
    return sys::FolderWatch::unavailable();
}

} // namespace cli
