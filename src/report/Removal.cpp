/*
 * Marks the lines to go as bits in 64-bit words and turns them back into runs of lines. The take
 * methods set the bits and note where the reason changes; findBit looks for the next set or clear
 * bit a word at a time, and nextRun pairs two such searches into one run. Listing the spans and
 * cutting the lines out of the report both go through nextRun, so they see the same runs.
 */
#include "report/Removal.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace report {

std::string_view nameOf(Reason why) {
    switch (why) {
    case Reason::Heading:
        return "heading";
    case Reason::PageNumber:
        return "page number";
    case Reason::Footer:
        return "footer";
    case Reason::PageBreak:
        return "page break";
    case Reason::MarkedHeading:
        return "marked heading";
    }
    return "heading";
}

// Rounded up to whole words: 130 lines get 3 words, and the 62 bits past the last line stay clear.
Removal::Removal(std::size_t lines, Reason why)
    : reportLines_(lines), bits_((lines + 63) / 64, 0), why_(why) {}

void Removal::take(std::size_t first, std::size_t count) {
    // One word per turn: first 60, count 10 sets bits 60 to 63 of word 0, then bits 0 to 5 of word
    // 1.
    for (std::size_t l = first; l < first + count;) {
        const std::size_t b = l % 64;
        const std::size_t n = std::min<std::size_t>(64 - b, first + count - l);
        // A whole word has its own case because shifting a 64-bit value by 64 is undefined.
        const std::uint64_t mask = n == 64 ? ~std::uint64_t{0} : ((std::uint64_t{1} << n) - 1) << b;
        bits_[l / 64] |= mask;
        l += n;
    }
}

void Removal::take(std::size_t first, std::size_t count, Reason why) {
    const Reason now = reasons_.empty() ? why_ : reasons_.back().second;
    if (why != now) {
        reasons_.emplace_back(first, why);
    }
    take(first, count);
}

std::size_t Removal::lines() const {
    std::size_t n = 0;
    for (const std::uint64_t word : bits_) {
        n += static_cast<std::size_t>(std::popcount(word));
    }
    return n;
}

Reason Removal::reasonAt(std::size_t line) const {
    const auto after = std::upper_bound(
        reasons_.begin(), reasons_.end(), line,
        [](std::size_t l, const std::pair<std::size_t, Reason>& r) { return l < r.first; });
    return after == reasons_.begin() ? why_ : std::prev(after)->second;
}

std::vector<Removal::Span> Removal::spans() const {
    std::vector<Span> out;
    auto add = [&out](std::size_t first, std::size_t count, Reason why) {
        if (!out.empty() && out.back().why == why && out.back().lines.end() == first) {
            out.back().lines.count += count;
        } else {
            out.push_back(Span{{first, count}, why});
        }
    };
    forEachRun([&](std::size_t first, std::size_t count) {
        // A run splits where the reason changes inside it.
        auto change = std::upper_bound(
            reasons_.begin(), reasons_.end(), first,
            [](std::size_t l, const std::pair<std::size_t, Reason>& r) { return l < r.first; });
        std::size_t at = first;
        Reason why = reasonAt(first);
        for (; change != reasons_.end() && change->first < first + count; ++change) {
            add(at, change->first - at, why);
            at = change->first;
            why = change->second;
        }
        add(at, first + count - at, why);
    });
    return out;
}

namespace {

// The first line at or after `from` whose bit is `set`, or `end`.
std::size_t findBit(const std::vector<std::uint64_t>& bits, std::size_t from, std::size_t end,
                    bool set) {
    std::size_t w = from / 64;
    // Reached when a run ends with the last line and fills its word: 128 lines have words 0 and 1,
    // and from 128 is word 2.
    if (w >= bits.size()) {
        return end;
    }
    // Shifting down and up again clears the bits below from, so that lines already passed are not
    // found.
    std::uint64_t word = (set ? bits[w] : ~bits[w]) >> (from % 64) << (from % 64);
    while (word == 0) {
        if (++w == bits.size()) {
            return end;
        }
        word = set ? bits[w] : ~bits[w];
    }
    return std::min(end, w * 64 + static_cast<std::size_t>(std::countr_zero(word)));
}

} // namespace

bool Removal::nextRun(std::size_t from, std::size_t& first, std::size_t& count) const {
    first = findBit(bits_, from, reportLines_, true);
    if (first >= reportLines_) {
        return false;
    }
    // The bit at first is set, so count is at least 1 and a caller going on from first + count
    // always advances.
    count = findBit(bits_, first, reportLines_, false) - first;
    return true;
}

namespace {

// The removal's runs for removeLines, read from the bits as they are asked for, never
// listed: a removal of every other line would otherwise list half the report.
auto runsOf(const Removal& removal) {
    return [&removal, from = std::size_t{0}](std::size_t& first, std::size_t& count) mutable {
        if (!removal.nextRun(from, first, count)) {
            return false;
        }
        from = first + count;
        return true;
    };
}

} // namespace

void Remove(LineList& report, const Removal& removal) {
    report.removeLines(runsOf(removal));
}

Removed RemoveKeeping(LineList& report, const Removal& removal) {
    Removed removed;
    // Taken before any line goes, so that a piece's distance from it is its offset in the old
    // text.
    const char* base = report.text().data();
    report.removeLines(
        runsOf(removal), [&](std::size_t first, std::size_t count, std::string_view bytes) {
            // The text slides down in place, and a stretch is seen before anything is
            // written over it: it still lies where it was.
            removed.pieces.push_back(Removed::Piece{
                {first, count}, static_cast<std::size_t>(bytes.data() - base), bytes.size()});
            // Copied at once, since the kept text may slide over these bytes afterwards.
            removed.text.append(bytes);
        });
    return removed;
}

void PutBack(LineList& report, const Removed& removed) {
    report.putBack(removed.pieces, removed.text);
}

} // namespace report
