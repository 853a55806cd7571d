#pragma once

#include <string_view>

namespace report {

// What ends every line of a line list's text.
inline constexpr std::string_view kBreak = "\r\n";

// Space, tab and form feed: what a printed line shows nothing for.
constexpr bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\f';
}

// A line of nothing but blanks, or empty.
constexpr bool isBlank(std::string_view line) {
    for (const char c : line) {
        if (!isBlank(c)) {
            return false;
        }
    }
    return true;
}

// A line without the blanks at its ends, nor vertical tabs: what a page's title or a
// frame's place is read from.
constexpr std::string_view trimmedBlanks(std::string_view line) {
    const auto trims = [](char c) { return isBlank(c) || c == '\v'; };
    while (!line.empty() && trims(line.front())) {
        line.remove_prefix(1);
    }
    while (!line.empty() && trims(line.back())) {
        line.remove_suffix(1);
    }
    return line;
}

// A letter of ASCII's, A to Z in either case.
constexpr bool isAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A UTF-8 byte that continues a character rather than starting one (10xxxxxx).
constexpr bool isContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

} // namespace report
