#pragma once

#include <cstddef>

namespace report {

// Lines first .. first + count - 1 of a text (0-based); count 0 is none. A person's
// "FIRST-LAST", from 1 and inclusive, is turned into one where it is read.
struct LineSpan {
    std::size_t first = 0;
    std::size_t count = 0;

    // The line after the last one.
    std::size_t end() const { return first + count; }
    bool operator==(const LineSpan&) const = default;
};

} // namespace report
