#pragma once

#include "report/Refresh.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace report {

// One page of a season's index: its file's name beside the index, and its title.
struct IndexEntry {
    std::string file;
    std::string title; // UTF-8
    // When the page was written, shown beside its link.
    std::optional<sys::LocalTime> written;
};

// The index of a season's pages, in the modern page's look: HTML5, UTF-8, one link to
// each page in the order given, the link's text being the page's title, with the date and
// time the page was written below it. `lang`: the index's language (a checked tag);
// `refreshSeconds`: when not 0, the index reloads as a live page does.
std::string IndexPage(const std::vector<IndexEntry>& pages, std::string_view lang = "en",
                      unsigned refreshSeconds = 0);

} // namespace report
