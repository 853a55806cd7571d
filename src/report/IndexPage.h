#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace report {

// One page of a season's index: its file's name beside the index, and its title.
struct IndexEntry {
    std::string file;
    std::string title; // UTF-8
};

// The index of a season's pages, in the modern page's look: HTML5, UTF-8, one link to
// each page in the order given, the link's text being the page's title.
// `lang`: the index's language (a checked tag).
std::string IndexPage(const std::vector<IndexEntry>& pages, std::string_view lang = "en");

} // namespace report
