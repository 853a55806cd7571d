#pragma once

#include "cli/Console.h"
#include "cli/Convert.h"
#include "system/SafeSave.h"

#include <cstddef>
#include <map>
#include <optional>
#include <set>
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
// file: the later one gets an error instead, so no page is ever written twice; so does a
// report whose page is a report of the run. Reports may be added later, each at the cost
// of one report, whatever the number before it (the watch finds them as they appear).
class PagePlan {
  public:
    PagePlan(std::string page, std::optional<std::string> folder);

    // Plans the reports in order; each is a report of the run before any page is planned.
    void add(const std::vector<std::string>& reports);
    const std::vector<Planned>& items() const { return items_; }
    // Whether path is a report of the run, by name or as another name of its file.
    bool isAReport(const std::string& path) const;

  private:
    std::string page_;
    std::optional<std::string> folder_;
    std::vector<Planned> items_;
    std::set<std::string> reportKeys_;
    std::set<sys::FileIdentity> reportFiles_;
    std::map<std::string, std::size_t> claimed_; // page file -> the item that has it
};

std::vector<Planned> planPages(const std::vector<std::string>& reports, const std::string& page,
                               const std::optional<std::string>& folder);

// When a message about one report names the report.
enum class Naming {
    Alone,     // the run's only report: never
    AmongMany, // one of several: when the message names no file
    Always,    // a watch's line: unless the message names it already
};
// What went wrong with `report`, said from the exception being handled; call it only in a
// catch block.
std::string failureText(const std::string& report, Naming naming);

// The one file a page path names, as the file system tells files apart: folders resolved
// as far as they exist, and letter case folded where the file system ignores it.
std::string fileKey(const std::string& path);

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
