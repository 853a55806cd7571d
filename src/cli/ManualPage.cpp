// Writes rpt2html's manual page from its template, the line {{options}} made into the
// OPTIONS entries from the option table that the parser and --help take, so that the
// manual and the program cannot tell of different options. Runs on the build machine.
// Usage: rpt2html_manual TEMPLATE PAGE

#include "cli/OptionTable.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kPlace = "{{options}}";

std::vector<std::string_view> split(std::string_view text, char at) {
    std::vector<std::string_view> parts;
    for (std::size_t end; (end = text.find(at)) != std::string_view::npos;) {
        parts.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    parts.push_back(text);
    return parts;
}

// Text that troff prints as typed: its hyphens as minus signs, which a reader can search
// for and paste as an option.
std::string literal(std::string_view text) {
    std::string out;
    for (const char c : text) {
        out += c == '-' ? "\\-" : std::string(1, c);
    }
    return out;
}

bool isPlaceholder(std::string_view word) {
    return std::all_of(word.begin(), word.end(),
                       [](char c) { return (c >= 'A' && c <= 'Z') || c == '-'; });
}

// The entry's first line, as "-o, --output PAGE": what is typed as it stands in bold, what
// stands for a value of one's own in italic.
std::string tag(const cli::OptionText& option) {
    std::string out;
    for (const std::string_view name : split(option.names, ',')) {
        out += (out.empty() ? "\\fB" : ", \\fB") + literal(name) + "\\fR";
    }
    if (!option.value.empty()) {
        std::string_view separator = " ";
        for (const std::string_view word : split(option.value, '|')) {
            out += std::string(separator) + (isPlaceholder(word) ? "\\fI" : "\\fB") +
                   literal(word) + "\\fR";
            separator = "|";
        }
    }
    return out;
}

std::string options() {
    std::string out;
    for (const cli::OptionText& option : cli::optionTable()) {
        out += ".TP\n" + tag(option) + "\n" + std::string(option.manual) + "\n";
    }
    return out;
}

int fail(const std::string& message) {
    std::cerr << "rpt2html_manual: " << message << "\n";
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        return fail("usage: rpt2html_manual TEMPLATE PAGE");
    }
    std::ifstream in(argv[1]);
    if (!in) {
        return fail(std::string("cannot read ") + argv[1]);
    }
    std::ostringstream page;
    int places = 0;
    for (std::string line; std::getline(in, line);) {
        if (line == kPlace) {
            page << options();
            ++places;
        } else {
            page << line << "\n";
        }
    }
    if (places != 1) {
        return fail(std::string(argv[1]) + " must hold the line " + std::string(kPlace) + " once");
    }
    std::ofstream out(argv[2], std::ios::binary);
    out << page.str();
    out.close();
    return out ? 0 : fail(std::string("cannot write ") + argv[2]);
}
