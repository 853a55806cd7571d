// Where reports cannot be watched: Windows, which lacks what the watch is built on (being
// told of a closed writer, leases on a report being read).
#include "cli/Watch.h"

namespace cli {

std::optional<std::string> watchUnavailable() {
    return "--watch is not available on Windows; run rpt2html again after each export";
}

int watch(const WatchPlan&, const Settings&, Console&) {
    return 2;
}

} // namespace cli
