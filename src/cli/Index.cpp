#include "cli/Index.h"

#include "cli/Convert.h"
#include "report/Paths.h"
#include "report/SafeSave.h"
#include "system/Clock.h"

#include <chrono>
#include <filesystem>
#include <system_error>

namespace cli {

report::IndexEntry indexEntry(const std::string& page, std::string title) {
    const std::filesystem::path path = report::pathFromUtf8(page);
    report::IndexEntry entry{report::utf8Of(path.filename()), std::move(title), std::nullopt};
    std::error_code error;
    const auto modified = std::filesystem::last_write_time(path, error);
    if (!error) {
        using namespace std::chrono;
        entry.written = report::localTime(system_clock::to_time_t(
            time_point_cast<system_clock::duration>(file_clock::to_sys(modified))));
    }
    return entry;
}

void writeIndexFile(const std::string& path, const std::vector<report::IndexEntry>& pages,
                    std::string_view lang, unsigned refresh, bool replace) {
    try {
        report::writeFileAtomically(path, report::IndexPage(pages, lang, refresh), replace);
    } catch (const report::ReportError& e) {
        if (e.code() == std::errc::file_exists) {
            throw Failure(path + " already exists; use -f to replace it", path);
        }
        throw;
    }
}

} // namespace cli
