/*
 * Chooses the folder for an index of pages and writes that index. The two folder functions let an
 * explicit folder win, and otherwise feed the parent of each path to one accumulator that gives up
 * at the first folder that differs. Writing goes from plan and outcome to entries, then through an
 * atomic save whose errors end as a printed message and false in writeIndex.
 */
#include "cli/Index.h"

#include "cli/Console.h"
#include "system/Clock.h"
#include "system/Errors.h"
#include "system/Paths.h"
#include "system/SafeSave.h"

#include <chrono>
#include <system_error>

namespace cli {

namespace {

// Each folder once, as written; nothing when there are two.
class OneFolder {
  public:
    // Normalising makes spellings comparable: "out/x.html" and "./out/y.html" both give "out", and
    // a bare "x.html", whose parent is empty, gives ".". Once two folders have differed, add
    // returns false for good.
    bool add(std::filesystem::path folder) {
        folder = folder.empty() ? "." : folder.lexically_normal();
        if (shared_ && *shared_ != folder) {
            several_ = true;
        }
        shared_ = std::move(folder);
        return !several_;
    }
    std::optional<std::filesystem::path> folder() const {
        return several_ ? std::nullopt : shared_;
    }

  private:
    std::optional<std::filesystem::path> shared_;
    bool several_ = false;
};

} // namespace

std::optional<std::filesystem::path> indexFolder(const std::string& folder,
                                                 const std::vector<Planned>& plan) {
    if (!folder.empty()) {
        return sys::pathFromUtf8(folder);
    }
    OneFolder pages;
    for (const auto& item : plan) {
        // Standard output has no folder, so a single "-" page rules the index out. An empty plan
        // also yields nothing.
        if (item.job.page == "-" || !pages.add(sys::pathFromUtf8(item.job.page).parent_path())) {
            return std::nullopt;
        }
    }
    return pages.folder();
}

std::optional<std::filesystem::path> watchIndexFolder(const std::string& folder,
                                                      const std::string& page,
                                                      const std::vector<std::string>& targets) {
    if (!folder.empty()) {
        return sys::pathFromUtf8(folder);
    }
    if (!page.empty()) {
        return OneFolder().add(sys::pathFromUtf8(page).parent_path())
                   ? std::optional(sys::pathFromUtf8(page).parent_path().lexically_normal())
                   : std::nullopt;
    }
    OneFolder pages;
    for (const std::string& target : targets) {
        std::filesystem::path path = sys::pathFromUtf8(target);
        std::error_code error;
        // With the error code, a target that does not exist counts as a report instead of
        // throwing, and its parent folder is taken.
        if (!pages.add(std::filesystem::is_directory(path, error) ? path : path.parent_path())) {
            return std::nullopt;
        }
    }
    return pages.folder();
}

report::IndexEntry indexEntry(const std::string& page, std::string title) {
    const std::filesystem::path path = sys::pathFromUtf8(page);
    report::IndexEntry entry{sys::utf8Of(path.filename()), std::move(title), std::nullopt};
    std::error_code error;
    const auto modified = std::filesystem::last_write_time(path, error);
    if (!error) {
        using namespace std::chrono;
        // The file clock may tick finer than the system clock, and to_time_t takes only the
        // latter's duration, hence the cast. If the time cannot be read, the entry stays without
        // one.
        entry.written = sys::localTime(system_clock::to_time_t(
            time_point_cast<system_clock::duration>(file_clock::to_sys(modified))));
    }
    return entry;
}

void writeIndexFile(const std::string& path, const std::vector<report::IndexEntry>& pages,
                    std::string_view lang, unsigned refresh, bool replace) {
    try {
        sys::writeFileAtomically(path, report::IndexPage(pages, lang, refresh), replace);
    } catch (const sys::ReportError& e) {
        if (e.code() == std::errc::file_exists) {
            throw sys::ReportError(path + " already exists; use -f to replace it", path);
        }
        throw;
    }
}

bool writeIndex(const std::filesystem::path& path, const std::vector<Planned>& plan,
                const Outcome& outcome, const Settings& settings, unsigned refresh) {
    std::vector<report::IndexEntry> pages;
    for (std::size_t i = 0; i < plan.size(); ++i) {
        // Titles run parallel to the plan by index; a page without a title is left out of the
        // index.
        if (outcome.titles[i]) {
            pages.push_back(indexEntry(plan[i].job.page, *outcome.titles[i]));
        }
    }
    try {
        writeIndexFile(sys::utf8Of(path), pages, settings.lang, refresh, settings.force);
    } catch (const sys::ReportError& e) {
        say(e.what());
        return false;
    }
    return true;
}

} // namespace cli
