/*
 * Builds the --help text from a CLI::App and wraps it to the width of a terminal. make_help puts
 * the usage line and description first, then takes the option groups one after another, passing
 * each option to entry, which has namesOf make the left column and wrapText fill the right one.
 * The group's note and the footer go through wrapText too, from column 0. No state changes between
 * calls: the usage line and notes are only read.
 */
#include "cli/Help.h"

#include <algorithm>

namespace cli {

namespace {

constexpr std::size_t kWidth = 79;
constexpr std::size_t kDescriptionColumn = 29;

// "-o, --output PAGE"; in a group with short names, a long name alone lines up with the
// long names after them.
std::string namesOf(const CLI::Option& option, bool groupHasShortNames) {
    std::string names;
    for (const std::string& s : option.get_snames()) {
        names += "-" + s + ", ";
    }
    if (names.empty() && groupHasShortNames) {
        names = "    ";
    }
    for (const std::string& l : option.get_lnames()) {
        names += "--" + l + ", ";
    }
    // Drops the ", " left after the last name, so the option needs a short or long name. A
    // positional has neither; keep it in the group "", which make_help skips.
    names.resize(names.size() - 2);
    if (!option.get_option_text().empty()) {
        names += " " + option.get_option_text();
    }
    return names;
}

std::string entry(const CLI::Option& option, bool groupHasShortNames) {
    // Two columns at least stay free between the names and the description. "  -o, --output PAGE"
    // takes 19, so 10 spaces bring it to column 29; names that reach past column 27 send the
    // description to the next line.
    std::string line = "  " + namesOf(option, groupHasShortNames);
    // A name too wide for its column puts the description on the next line.
    line += line.size() + 2 > kDescriptionColumn
                ? "\n" + std::string(kDescriptionColumn, ' ')
                : std::string(kDescriptionColumn - line.size(), ' ');
    return line + wrapText(option.get_description(), kDescriptionColumn, kWidth) + "\n";
}

} // namespace

std::string wrapText(std::string_view text, std::size_t indent, std::size_t width) {
    std::string out;
    std::size_t column = indent;
    const auto newLine = [&] {
        out += '\n';
        out.append(indent, ' ');
        column = indent;
    };
    bool first = true;
    while (!text.empty()) {
        if (text.front() == '\n') {
            newLine();
            text.remove_prefix(1);
            first = true;
            continue;
        }
        const std::size_t end = std::min(text.find_first_of(" \n"), text.size());
        const std::string_view word = text.substr(0, end);
        // The 1 is the space that would come before the word. A word wider than the whole line is
        // not split: it stands first on its line and runs past the width.
        if (!first && column + 1 + word.size() > width) {
            newLine();
            first = true;
        }
        if (!first) {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
        first = false;
        text.remove_prefix(end);
        // Takes one space only, so further spaces in a row come back as empty words and are kept.
        // A line break stays in the text for the next round.
        if (!text.empty() && text.front() == ' ') {
            text.remove_prefix(1);
        }
    }
    return out;
}

std::string HelpFormatter::make_help(const CLI::App* app, std::string, CLI::AppFormatMode) const {
    std::string out = usage_ + "\n" + wrapText(app->get_description(), 0, kWidth) + "\n";
    for (const std::string& group : app->get_groups()) {
        if (group.empty()) {
            continue;
        }
        // CLI11 gives the options in the order they were added, which is thus their order in the
        // help.
        const auto options =
            app->get_options([&group](const CLI::Option* o) { return o->get_group() == group; });
        const bool shortNames =
            std::any_of(options.begin(), options.end(),
                        [](const CLI::Option* o) { return !o->get_snames().empty(); });
        out += "\n" + group + ":\n";
        for (const CLI::Option* option : options) {
            out += entry(*option, shortNames);
        }
        if (const auto note = notes_.find(group); note != notes_.end()) {
            out += wrapText(note->second, 0, kWidth) + "\n";
        }
    }
    if (!app->get_footer().empty()) {
        out += "\n" + wrapText(app->get_footer(), 0, kWidth) + "\n";
    }
    return out;
}

} // namespace cli
