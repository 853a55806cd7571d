#pragma once

#include "report/LineList.h"
#include "report/LineSpan.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The one way lines leave a report, for rpt2html and the window alike:
//
//   Removal r = FindCopies(report, header, Runs::Once); // a marked heading's copies, or
//   Removal r = RemovalOf(report, *FindHeading(report)); // every later page's furniture
//   for (const Removal::Span& s : r.spans()) ...         // what would go, and why
//   Removed undo = RemoveKeeping(report, r);             // or Remove(report, r)
//   PutBack(report, undo);                               // the report as it was
//
// Finding only reads the report (FindCopies is in DeleteHeaders.h, FindHeading and
// RemovalOf in FindHeading.h); Remove takes every line of the removal out in one pass.
// Undo needs only the Removed record: the bytes that went and where, never a copy of the
// report.

namespace report {

// Why a line goes.
enum class Reason : std::uint8_t {
    Heading,       // a later page's heading
    PageNumber,    // the line that counts the pages
    Footer,        // what ends the page before
    PageBreak,     // blank lines between a page's end and the next page's heading
    MarkedHeading, // a copy of the heading the user marked
};

// "heading", "page number", "footer", "page break", "marked heading".
std::string_view nameOf(Reason why);

// The lines one removal takes from a report, each with its reason. Line numbers are the
// report's as it stood when the removal was found. A bit per report line and a note
// where the reason changes: small even when every other line goes.
class Removal {
  public:
    struct Span {
        LineSpan lines;
        Reason why = Reason::MarkedHeading;
        bool operator==(const Span&) const = default;
    };

    Removal() = default;
    // For a report of `lines` lines; nothing goes yet, and lines taken without a reason
    // go for `why`.
    explicit Removal(std::size_t lines, Reason why = Reason::MarkedHeading);

    // Lines first .. first + count - 1 go; they lie within the report. A removal of
    // one reason takes its spans in any order; one of several reasons, in ascending
    // order (a reason holds from where it is given to where the next one is).
    void take(std::size_t first, std::size_t count);
    void take(std::size_t first, std::size_t count, Reason why);
    // One more copy of the heading (a later page's furniture, a marked heading's copy)
    // among the lines taken.
    void addCopy() { ++copies_; }

    std::size_t reportLines() const { return reportLines_; }
    std::size_t copies() const { return copies_; }
    // How many lines go.
    std::size_t lines() const;
    bool empty() const { return lines() == 0; }
    bool takes(std::size_t line) const { return (bits_[line / 64] >> (line % 64) & 1u) != 0; }

    // The lines that go as stretches of one reason, ascending, adjoining stretches of one
    // reason joined.
    std::vector<Span> spans() const;
    // Calls f(first, count) for each stretch of lines that go, whatever their reasons,
    // ascending; in time linear in the report's lines over 64 and the stretches.
    template <class F> void forEachRun(F&& f) const;
    // The first stretch of lines that go at or after line `from`; false when none is.
    bool nextRun(std::size_t from, std::size_t& first, std::size_t& count) const;

  private:
    Reason reasonAt(std::size_t line) const;

    std::size_t reportLines_ = 0;
    std::size_t copies_ = 0;
    std::vector<std::uint64_t> bits_;
    Reason why_ = Reason::MarkedHeading;
    // (first line, reason): from that line on, lines that go go for that reason.
    std::vector<std::pair<std::size_t, Reason>> reasons_;
};

// What a removal took: each stretch of lines with its place in the report as it was, and
// their bytes, in order. Enough to put them back, and nothing of what stayed.
struct Removed {
    // Its lines, its first byte and how many, in the report before the removal.
    using Piece = LineList::Stretch;
    std::vector<Piece> pieces;
    std::string text; // the pieces' bytes, one after another
};

// Takes the removal's lines out of the report (as it stood when the removal was found) in
// one pass, the kept text sliding down in place. A stretch that ends with the last line
// of a text without a final break leaves the break before it, as deleting lines does.
void Remove(LineList& report, const Removal& removal);
// As Remove, and returns what went and where.
Removed RemoveKeeping(LineList& report, const Removal& removal);
// Puts back what RemoveKeeping took, into the report as that removal left it: its text is
// then byte for byte what it was, and its lines indexed without reading the text again.
// One pass.
void PutBack(LineList& report, const Removed& removed);

template <class F> void Removal::forEachRun(F&& f) const {
    std::size_t first = 0;
    std::size_t count = 0;
    for (std::size_t from = 0; nextRun(from, first, count); from = first + count) {
        f(first, count);
    }
}

} // namespace report
