#pragma once

#include "report/LineList.h"
#include "support/Removals.h"

#include <cstddef>
#include <string_view>
#include <vector>

// A line's first n characters, one by one: bytes, or in UTF-8 a lead byte with the
// continuation bytes after it.
inline std::vector<std::string_view> firstCharacters(std::string_view line, std::size_t n,
                                                     report::Encoding encoding) {
    std::vector<std::string_view> chars;
    std::size_t at = 0;
    while (at < line.size() && chars.size() < n) {
        std::size_t end = at + 1;
        while (encoding == report::Encoding::Utf8 && end < line.size() &&
               (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80) {
            ++end;
        }
        chars.push_back(line.substr(at, end - at));
        at = end;
    }
    return chars;
}

// The heading removal told step by step with nothing but line-list operations: the
// reference that the one-pass DeleteHeaders must agree with, in tests and fuzzing.
inline std::size_t stepByStepScan(report::LineList& rep, const report::LineList& header) {
    const std::size_t h = header.count();
    if (h == 0) {
        return 0;
    }
    std::size_t k = 13;
    while (true) {
        ++k;
        if (k + h > rep.count()) {
            break;
        }
        bool match = rep.line(k) == header.line(0);
        if (match) {
            match = rep.line(k + h - 1) == header.line(h - 1);
        }
        if (match && h > 2) {
            for (std::size_t j = 0; j <= h - 2; ++j) {
                match = match && firstCharacters(rep.line(k + j), 75, rep.encoding()) ==
                                     firstCharacters(header.line(j), 75, rep.encoding());
            }
        }
        if (match) {
            for (std::size_t j = h; j-- > 0;) {
                removeLine(rep, k + j);
            }
        }
    }
    return h;
}

// The step-by-step scan run until a run removes nothing, as DeleteHeadersRepeated must
// agree; returns the copies removed.
inline std::size_t repeatedScan(report::LineList& rep, const report::LineList& header) {
    std::size_t copies = 0;
    for (std::size_t before = rep.count(); stepByStepScan(rep, header) > 0 && rep.count() < before;
         before = rep.count()) {
        copies += (before - rep.count()) / header.count();
    }
    return copies;
}
