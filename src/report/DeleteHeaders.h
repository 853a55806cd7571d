#pragma once

#include "report/LineList.h"
#include "report/Removal.h"

#include <cstddef>

namespace report {

// Lines 0 to 13 are the first page's own and never start a removed copy.
constexpr std::size_t kFirstCandidateLine = 14;
// Lines inside a copy need agree only this many characters (bytes in a Windows-1252
// report, characters in a UTF-8 one); first and last lines agree whole.
constexpr std::size_t kInnerCompareWidth = 75;

enum class Runs {
    Once,          // one scan
    UntilNoneLeft, // scans again and again until one finds no copy
};

// The lines that removing the header block's later copies takes, each a marked heading's,
// with the number of copies. One scan examines candidates from line 14 onwards once each;
// the line that follows a copy is not examined, so a copy right after another waits for
// the next scan. Scanning until none is left takes what running that scan on its own
// result again and again until it finds nothing would, the copies that removals join
// together included. Lines are compared as they read back (the first 4096 bytes), the
// header's bytes taken as the report's encoding. Reads the report only; linear in the
// report's size for one scan, near-linear for many, whatever it holds.
Removal FindCopies(const LineList& report, const LineList& header, Runs runs);

} // namespace report
