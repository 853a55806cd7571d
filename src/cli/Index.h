#pragma once

#include "cli/Batch.h"
#include "cli/Convert.h"
#include "report/IndexPage.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// The folder a season's index goes to: `folder` (-d's) when given, else the one folder of
// every page; nothing when the pages go to several.
std::optional<std::filesystem::path> indexFolder(const std::string& folder,
                                                 const std::vector<Planned>& plan);

// The folder the watch's index goes to: `folder` (-d's) when given, else the one folder
// of every page the targets can give (a folder's pages go into it, a report's beside it,
// `page` into its own folder); nothing when they would go to several.
std::optional<std::filesystem::path> watchIndexFolder(const std::string& folder,
                                                      const std::string& page,
                                                      const std::vector<std::string>& targets);

// A page's line in the index: its name beside the index, its title, and when it was
// written (its file's time, so that a page left standing keeps its own).
report::IndexEntry indexEntry(const std::string& page, std::string title);

// Writes the index of `pages`, in the order given, safely as a page is written; with
// `refresh`, it reloads as a live page does. Throws sys::ReportError, one saying to
// use -f when it exists and `replace` is false.
void writeIndexFile(const std::string& path, const std::vector<report::IndexEntry>& pages,
                    std::string_view lang, unsigned refresh, bool replace);

// Writes the index of the pages written; prints the error and returns false when it fails.
bool writeIndex(const std::filesystem::path& path, const std::vector<Planned>& plan,
                const Outcome& outcome, const Settings& settings, unsigned refresh);

} // namespace cli
