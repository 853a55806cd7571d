#pragma once

// The removals as single calls, each finding what goes and taking it out at once, for tests
// and fuzzing to state what a removal leaves. The programs find first and remove after
// (FindCopies or RemovalOf, then Remove), so that a dry run and undo see the same lines.

#include "report/DeleteHeaders.h"
#include "report/FindHeading.h"
#include "report/LineList.h"
#include "report/Removal.h"

#include <cstddef>
#include <string>
#include <utility>

// Removes the header block's copies in one scan; returns the header's line count (0:
// nothing examined), and `copies`, when given, receives how many copies went.
inline std::size_t DeleteHeaders(report::LineList& rep, const report::LineList& header,
                                 std::size_t* copies = nullptr) {
    const report::Removal removal = report::FindCopies(rep, header, report::Runs::Once);
    report::Remove(rep, removal);
    if (copies) {
        *copies = removal.copies();
    }
    return header.count();
}

// Removes the header block's copies scanning until a scan finds none; returns how many
// copies went in all.
inline std::size_t DeleteHeadersRepeated(report::LineList& rep, const report::LineList& header) {
    const report::Removal removal = report::FindCopies(rep, header, report::Runs::UntilNoneLeft);
    report::Remove(rep, removal);
    return removal.copies();
}

// Removes every later page's block; page 1 stays as printed.
inline void RemoveHeadings(report::LineList& rep, const report::PageHeading& found) {
    report::Remove(rep, report::RemovalOf(rep, found));
}

// Takes line i and its break out of the text by editing it, apart from the line list's own
// removal, for the references that tell a removal line by line. A last line without a
// break leaves the break before it. The list holds its own text (is not borrowed).
inline void removeLine(report::LineList& list, std::size_t i) {
    const std::size_t begin = list.offsetOf(i);
    const std::size_t end = list.offsetOf(i + 1);
    std::string text = list.takeText();
    text.erase(begin, end - begin);
    list.setText(std::move(text));
}
