#pragma once

#include "report/IndexPage.h"

#include <string>
#include <string_view>
#include <vector>

namespace cli {

// A page's line in the index: its name beside the index, its title, and when it was
// written (its file's time, so that a page left standing keeps its own).
report::IndexEntry indexEntry(const std::string& page, std::string title);

// Writes the index of `pages`, in the order given, safely as a page is written. Throws
// report::ReportError: a Failure saying to use -f when it exists and `replace` is false.
void writeIndexFile(const std::string& path, const std::vector<report::IndexEntry>& pages,
                    std::string_view lang, unsigned refresh, bool replace);

} // namespace cli
