#pragma once

#include "LineList.h"

#include <cstddef>
#include <optional>

namespace report {

// A page heading is at most this many lines long.
constexpr std::size_t kMaxHeadingLines = 40;

// A run of report lines: lines first .. first + length - 1 (0-based).
struct HeadingRun {
    std::size_t first = 0;
    std::size_t length = 0;
    // Later copies counted as the repeated removal takes them: left to right from line
    // kFirstCandidateLine, none overlapping the one before.
    std::size_t copies = 0;
};

// Finds the page heading that a multi-page report prints again on later pages: a run of
// 1 to kMaxHeadingLines lines that starts before kFirstCandidateLine (so that
// DeleteHeaders keeps its first copy), whose first line holds more than spaces, tabs and
// form feeds, and that recurs line for line (lines as they read back) starting at
// kFirstCandidateLine or later. Of all such runs it returns the one whose later copies
// cover the most lines; on a tie the longer run, then the earlier one. Linear in the
// report's size whatever the report holds.
std::optional<HeadingRun> FindHeading(const LineList& report);

} // namespace report
