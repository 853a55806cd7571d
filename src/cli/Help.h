#pragma once

#include <CLI/CLI.hpp>

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

namespace cli {

// --help made from the options themselves, so that what it says of an option is what the
// parser was told: the usage line, the program's description, each group under its title
// with the options' names, values and descriptions in two columns, the text that closes
// the group, and the footer. Options in the group "" are left out.
class HelpFormatter : public CLI::Formatter {
  public:
    HelpFormatter(std::string usage, std::map<std::string, std::string> groupNotes)
        : usage_(std::move(usage)), notes_(std::move(groupNotes)) {}
    std::string make_help(const CLI::App* app, std::string name,
                          CLI::AppFormatMode mode) const override;

  private:
    std::string usage_;
    std::map<std::string, std::string> notes_;
};

// `text` in lines of at most `width` columns, broken at spaces, for a place that starts at
// column `indent`: every line but the first starts with `indent` spaces. A line break in
// `text` starts a new line.
std::string wrapText(std::string_view text, std::size_t indent, std::size_t width);

} // namespace cli
