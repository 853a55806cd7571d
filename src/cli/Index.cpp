#include "cli/Index.h"

#include "cli/Console.h"
#include "report/IndexPage.h"
#include "system/Errors.h"
#include "system/Paths.h"
#include "system/SafeSave.h"

#include <system_error>

namespace cli {

std::optional<std::filesystem::path> indexFolder(const std::string& folder,
                                                 const std::vector<Planned>& plan) {
    if (!folder.empty()) {
        return report::pathFromUtf8(folder);
    }
    std::optional<std::filesystem::path> shared;
    for (const auto& item : plan) {
        if (item.job.page == "-") {
            return std::nullopt;
        }
        std::filesystem::path parent = report::pathFromUtf8(item.job.page).parent_path();
        parent = parent.empty() ? "." : parent.lexically_normal();
        if (shared && *shared != parent) {
            return std::nullopt;
        }
        shared = parent;
    }
    return shared;
}

// Writes the index of the pages written; prints the error and returns false when it fails.
bool writeIndex(const std::filesystem::path& path, const std::vector<Planned>& plan,
                const Outcome& outcome, const Settings& settings) {
    std::vector<report::IndexEntry> pages;
    for (std::size_t i = 0; i < plan.size(); ++i) {
        if (outcome.titles[i]) {
            pages.push_back({report::utf8Of(report::pathFromUtf8(plan[i].job.page).filename()),
                             *outcome.titles[i]});
        }
    }
    try {
        report::writeFileAtomically(report::utf8Of(path), report::IndexPage(pages, settings.lang),
                                    settings.force);
    } catch (const report::ReportError& e) {
        const bool exists = e.code() == std::errc::file_exists;
        say(exists ? report::utf8Of(path) + " already exists; use -f to replace it" : e.what());
        return false;
    }
    return true;
}

} // namespace cli
