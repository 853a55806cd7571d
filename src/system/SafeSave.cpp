/*
 * Compares a page's path with a report's, and writes pages whole: both write overloads end in one
 * PendingFile, written and finished in a single statement.
 */
#include "system/SafeSave.h"

#include "system/PendingFile.h"

namespace sys {

bool PageWouldReplaceReport(const std::string& page, const std::string& report) {
    if (page == report) {
        return true;
    }
    const auto file = identityOf(page);
    // A page that does not exist yet has no identity, so it replaces nothing.
    return file && file == identityOf(report);
}

void writeFileAtomically(const std::string& path, std::string_view data, bool replace) {
    writeFileAtomically(
        path, [data](BlockWriter& out) { out.put(data); }, replace);
}

void writeFileAtomically(const std::string& path, const std::function<void(BlockWriter&)>& write,
                         bool replace) {
    PendingFile::write(path, write, replace).finish();
}

} // namespace sys
