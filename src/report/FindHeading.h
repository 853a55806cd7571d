#pragma once

#include "report/LineList.h"
#include "report/LineSpan.h"
#include "report/Removal.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace report {

// A page's furniture is at most this many lines long: a run of lines alike on every page
// that goes on longer is the report's own rows printed again.
constexpr std::size_t kMaxHeadingLines = 40;

// What showed the report's pages.
enum class PageEvidence : std::uint8_t {
    PageNumber,   // a page-number line counting the pages
    FormFeed,     // a form feed starting each page
    OpeningBlock, // the report's own opening lines printed again
};

// What a multi-page report prints on every page after the first: the page heading, and
// with it a page-number line, a footer at the bottom of the page before, and the blank
// lines between them. Each later page's copy is one block of lines; page 1's own copy is
// not one of them and always stays as printed.
struct PageHeading {
    // The first line of each later page's block, ascending; every block is `length`
    // lines long (the last one may be cut short by the report's end) and none overlaps
    // another or page 1's own evidence of pages.
    std::vector<std::size_t> copies;
    std::size_t length = 0;
    // Within a block (offsets from its first line): the heading itself, lines that every
    // later page prints alike; the lines that count the pages; the lines above the
    // heading that end the page before (a footer).
    LineSpan heading;
    std::vector<std::size_t> pageNumbers;
    LineSpan footer;
    // Page 1's own heading (line numbers of the report), when page 1 prints one.
    std::optional<LineSpan> firstPage;

    // The evidence of pages: what it was, and where each page showed it (the offset of
    // that line within a block; page 1's own line, when page 1 shows it too).
    PageEvidence evidence = PageEvidence::PageNumber;
    std::size_t evidenceAt = 0;
    std::optional<std::size_t> firstEvidence;
    // For a page number, its words as printed with the numbers as N and M ("Page N",
    // "Pagina N di M", "- N -").
    std::string pageNumberForm;
};

// Finds the page furniture of a multi-page report: pages first, then what they share.
// - Pages are shown only by evidence of pages: page-number lines (a page word with its
//   number in the languages reports are printed in, or "- N -", "N/M", "N of M" standing
//   alone; counting by one, or again from 1 with a section), else form feeds, else the
//   report's own opening lines printed again further on. A counting label without a page
//   word ("Heat 3", "Section 2 of 5") is never evidence; without evidence nothing goes.
// - The furniture is the run of lines the later pages print alike around that evidence,
//   line for line: the heading at each page's top, the footer at the page before's
//   bottom. Lines are compared with runs of spaces folded and page numbers, dates and
//   times masked; the run ends at the first line that differs in any other way (an
//   event's title, a "(Continued)" line), whatever follows it.
// - A run that never ends within a page (a page or the whole report printed twice) is
//   the report's own rows: nothing goes.
// Linear in the report's size; apart from the report, memory grows with the pages only.
std::optional<PageHeading> FindHeading(const LineList& report);

// Says what showed the pages, for a publisher to judge: `page number "Page N", lines 60,
// 118, 176, ...`, `form feeds, lines ...`, `the opening lines again, lines ...` (from 1).
std::string EvidenceOf(const PageHeading& found);

// Page 2's copy of the heading found, its lines whole and in the report's encoding: what
// names the page, in rpt2html and in the window alike.
LineList HeadingLines(const LineList& report, const PageHeading& found);

// The lines of every later page's block, each with its part's reason (the blank lines
// above the heading, the page break); page 1 stays as printed.
Removal RemovalOf(const LineList& report, const PageHeading& found);

} // namespace report
