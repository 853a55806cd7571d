#pragma once

#include <span>
#include <string_view>

namespace cli {

// The titles of --help's groups.
inline constexpr std::string_view kHeadingGroup =
    "Heading removal (one of the first three; without any, nothing is removed)";
inline constexpr std::string_view kReadingGroup = "Reading";
inline constexpr std::string_view kPageGroup = "Page";
inline constexpr std::string_view kOutputGroup = "Output";
inline constexpr std::string_view kWatchGroup = "Live results";
inline constexpr std::string_view kRunningGroup = "Running";

// One option as --help and the manual page tell of it. The parser is given its names,
// value, group and help; the manual page's OPTIONS section is written from its names, value
// and manual text. Standard C++ only, so that the manual's writer needs nothing else.
struct OptionText {
    std::string_view names; // as CLI11 takes them: "-o,--output"
    std::string_view value; // the value's name, as "PAGE" or "classic|modern|FILE"; "" for a flag
    std::string_view group;
    std::string_view help;   // one paragraph, wrapped by --help
    std::string_view manual; // the manual page's paragraph, in troff
};

// Every option, in the order --help and the manual page list them.
std::span<const OptionText> optionTable();

// The entry whose last name is `longName`, as "--output"; a name not in the table is a
// fault in the program, thrown as std::logic_error.
const OptionText& optionText(std::string_view longName);

} // namespace cli
