// Where reports cannot be watched: Windows, which lacks what the watch is built on (being
// told of a closed writer, leases on a report being read). The command line refuses --watch
// there before it comes here.
#include "cli/Watch.h"

namespace cli {

int watch(const WatchPlan&, const Settings&, Console& console) {
    console.message(watchUnavailable().value_or("--watch is not available"));
    return 2;
}

} // namespace cli
