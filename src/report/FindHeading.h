#pragma once

#include "report/LineList.h"
#include "report/Removal.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace report {

// A page's furniture is at most this many lines long.
constexpr std::size_t kMaxHeadingLines = 40;
// A printed page holds at least this many lines, in either orientation. Sections that
// repeat their own heading lines more often (heats, teams' tables) are not pages.
constexpr std::size_t kMinPageLines = 40;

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
// lines at the top of each page after the first, with a page-number line, a footer of the
// page before and the blank lines between them when the pages print them. Nothing goes
// without the evidence of pages:
// - the heading is a block: two lines or more printed alike (or counting the pages) on
//   every later page, or one line that says nothing but the page number; a line that
//   recurs alone is never a heading;
// - a page-number line is one where a single number grows by one from page to page and
//   every other character stays the same;
// - the copies are spaced like pages, each at least kMinPageLines after the one before:
//   with a page number or a form feed before each, pages may differ in length (a page may
//   end where an event ends); without, they are as long as each other and as page 1;
// - page 1 prints the block at its top, or the first later copy comes a page from the top;
// - the paged part may be followed by a part that prints no heading (team scores).
// A table's own column or rule lines, a division's heading, a row printed twice or rows
// that differ only in their numbers are never furniture. Lines are compared as they read
// back. Nothing when the report has no page heading. Linear in the report's size.
std::optional<PageHeading> FindHeading(const LineList& report);

// Page 2's copy of the heading found, its lines whole and in the report's encoding: what
// names the page, in rpt2html and in the window alike.
LineList HeadingLines(const LineList& report, const PageHeading& found);

// The lines of every later page's block, each with its part's reason (the blank lines
// above the heading, the page break); page 1 stays as printed.
Removal RemovalOf(const LineList& report, const PageHeading& found);

// Removes every later page's block; page 1 stays as printed.
void RemoveHeadings(LineList& report, const PageHeading& found);

} // namespace report
