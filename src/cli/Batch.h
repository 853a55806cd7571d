#pragma once

#include "cli/Console.h"
#include "cli/Convert.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace cli {

// A report with its page, or the reason it is not converted at all.
struct Planned {
    Job job;
    std::optional<std::string> error;
    // Its page is newer than the report (--update): the page stands; the report is read
    // only for its title, for the index.
    bool upToDate = false;
};

// Gives each report its page: `page` when set (one report only), else the proposed name,
// beside the report or, with `folder`, in that folder. Two reports whose pages are one
// file: the later one gets an error instead, so no page is ever written twice.
std::vector<Planned> planPages(const std::vector<std::string>& reports, const std::string& page,
                               const std::optional<std::string>& folder);

struct Outcome {
    std::size_t written = 0;
    std::size_t failed = 0;
    std::size_t upToDate = 0;
    // Each planned report's page title, in the plan's order; none for a page that failed.
    std::vector<std::optional<std::string>> titles;
};

// Converts the planned reports on `threads` threads. Each page is made by its report
// alone, so the pages are the same for any number of threads.
Outcome convertAll(const std::vector<Planned>& plan, const Settings& settings, unsigned threads,
                   Console& console);

} // namespace cli
