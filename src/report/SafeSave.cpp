/*
 * Writes a file through PendingFile: whole text is wrapped in a callback that puts it, and
 * finish() runs only after that callback has written.
 */
#include "report/SafeSave.h"

#include "report/PendingFile.h"

namespace report {

void writeFileAtomically(const std::string& path, std::string_view data, bool replace) {
    writeFileAtomically(
        path, [data](BlockWriter& out) { out.put(data); }, replace);
}

void writeFileAtomically(const std::string& path, const std::function<void(BlockWriter&)>& write,
                         bool replace) {
    PendingFile::write(path, write, replace).finish();
}

} // namespace report
