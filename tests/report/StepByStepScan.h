#pragma once

#include "LineList.h"

#include <cstddef>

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
                match = match && rep.line(k + j).substr(0, 75) == header.line(j).substr(0, 75);
            }
        }
        if (match) {
            for (std::size_t j = h; j-- > 0;) {
                rep.remove(k + j);
            }
        }
    }
    return h;
}
