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
    Once,          // one scan, as DeleteHeaders
    UntilNoneLeft, // scans again and again until one finds no copy
};

// The lines that removing the header block's copies takes, each a marked heading's, with
// the number of copies: one scan (as DeleteHeaders does) or scans until one finds none.
// Reads the report only. Linear in the report's size whatever it holds.
Removal FindCopies(const LineList& report, const LineList& header, Runs runs);

// Removes from report every later copy of the header block, scanning candidates from
// line 14 onwards once each; after a removal the line that follows the copy is not
// examined, so a copy right after a removed one waits for the next run. Lines are
// compared as they read back (the first 4096 bytes), the header's bytes taken as the
// report's encoding. Returns the header's line count (0: nothing examined); `copies`,
// when given, receives how many copies went. Runs in one pass, linear in the report's
// size.
std::size_t DeleteHeaders(LineList& report, const LineList& header, std::size_t* copies = nullptr);

// The page that running DeleteHeaders again and again until a run removes nothing
// gives, including the copies that removals join together, in time near-linear in the
// report's size whatever it holds. Returns how many copies went in all.
std::size_t DeleteHeadersRepeated(LineList& report, const LineList& header);

} // namespace report
