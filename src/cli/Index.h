#pragma once

#include "cli/Batch.h"
#include "cli/Convert.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace cli {

// The folder a season's index goes to: `folder` (-d's) when given, else the one folder of
// every page; nothing when the pages go to several.
std::optional<std::filesystem::path> indexFolder(const std::string& folder,
                                                 const std::vector<Planned>& plan);

// Writes the index of the pages written; prints the error and returns false when it fails.
bool writeIndex(const std::filesystem::path& path, const std::vector<Planned>& plan,
                const Outcome& outcome, const Settings& settings);

} // namespace cli
