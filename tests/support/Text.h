#pragma once

#include <cstddef>
#include <string>
#include <vector>

using Lines = std::vector<std::string>;

// The lines as a line list holds them: each ended by CR LF, the last one only with
// `trailingBreak`.
inline std::string joinLines(const Lines& lines, bool trailingBreak = true) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        text += lines[i];
        if (i + 1 < lines.size() || trailingBreak) {
            text += "\r\n";
        }
    }
    return text;
}

inline Lines operator+(Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// n characters of U+00E9 in UTF-8: twice as many bytes.
inline std::string eacute(std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
        s += "\xC3\xA9";
    }
    return s;
}
