#pragma once

#include "report/LineList.h"
#include "report/Removal.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace report {

// A page's furniture is at most this many lines long.
constexpr std::size_t kMaxHeadingLines = 40;
// A printed page holds at least this many lines. Tables that repeat their own column
// lines every few lines (teams, relays) are not pages.
constexpr std::size_t kMinPageLines = 20;

// Lines first .. first + count - 1 (0-based); count 0 is none.
struct LineSpan {
    std::size_t first = 0;
    std::size_t count = 0;
    bool operator==(const LineSpan&) const = default;
};

// What a multi-page report prints on every page after the first: the page heading, and
// with it a page-number line, a footer at the bottom of the page before, and the blank
// lines between them. Each later page's copy is one block of lines; page 1's own copy is
// not one of them and always stays as printed.
struct PageHeading {
    // The first line of each later page's block, ascending; every block is `length`
    // lines long and none overlaps another or starts before kFirstCandidateLine.
    std::vector<std::size_t> copies;
    std::size_t length = 0;
    // Within a block (offsets from its first line): the heading itself, lines that every
    // later page prints alike; the lines whose digits count the pages; the lines above
    // the heading that end the page before (a footer).
    LineSpan heading;
    std::vector<std::size_t> pageNumbers;
    LineSpan footer;
    // Page 1's own heading (line numbers of the report), when page 1 prints one.
    std::optional<LineSpan> firstPage;
};

// Finds the page furniture of a multi-page report as its later pages print it: a block of
// lines that recurs at the top of the pages after the first, spaced like pages (at a
// steady distance of at least kMinPageLines through the whole report, or each after a
// form feed), together with the lines next to it that every later page prints alike or
// with only its page number changed. A table's own repeated separator or column line,
// a division's heading or a result row is never part of it: their repeats are not
// spaced like pages. Lines are compared as they read back. Nothing when the report has
// no page heading. Linear in the report's size.
std::optional<PageHeading> FindHeading(const LineList& report);

// The lines of every later page's block, each with its part's reason (the blank lines
// above the heading, the page break); page 1 stays as printed.
Removal RemovalOf(const LineList& report, const PageHeading& found);

// Removes every later page's block; page 1 stays as printed.
void RemoveHeadings(LineList& report, const PageHeading& found);

} // namespace report
