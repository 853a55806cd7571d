#include "report/DeleteHeaders.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace report {

namespace {

// The part of a line that inner lines must agree on: 75 characters, which in a UTF-8
// report are more bytes than that.
std::string_view innerKey(std::string_view line, Encoding encoding) {
    return line.substr(0, prefixBytes(line, kInnerCompareWidth, encoding));
}

// The header block as the scan compares it: its first and last lines whole, and the
// inner keys of its lines 0 to h-2 as a pattern of tokens for a token match (KMP).
class Pattern {
  public:
    // The header's bytes are taken in the report's encoding.
    Pattern(const LineList& header, Encoding encoding)
        : h_(header.count()), first_(header.line(0)), last_(header.line(h_ - 1)),
          encoding_(encoding) {
        if (h_ <= 2) {
            return;
        }
        for (std::size_t j = 0; j + 1 < h_; ++j) {
            keys_.push_back(innerKey(header.line(j), encoding_));
            tokens_.push_back(
                ids_.emplace(keys_.back(), static_cast<int>(ids_.size())).first->second);
        }
        fail_.assign(tokens_.size(), 0);
        for (std::size_t q = 1, k = 0; q < tokens_.size(); ++q) {
            while (k > 0 && tokens_[q] != tokens_[k]) {
                k = fail_[k - 1];
            }
            if (tokens_[q] == tokens_[k]) {
                ++k;
            }
            fail_[q] = k;
        }
    }

    std::size_t height() const { return h_; }
    // The inner keys the token match runs over.
    std::size_t innerLength() const { return tokens_.size(); }

    const std::string_view& first() const { return first_; }
    const std::string_view& last() const { return last_; }
    bool innerAgrees(std::size_t j, std::string_view line) const {
        return innerKey(line, encoding_) == keys_[j];
    }

    int token(std::string_view line) const {
        const auto found = ids_.find(innerKey(line, encoding_));
        return found == ids_.end() ? -1 : found->second;
    }
    // Given that the k lines before agree with the first k inner keys, how many of the
    // lines up to and including one of token id do.
    std::size_t step(std::size_t k, int id) const {
        if (k == tokens_.size()) {
            k = fail_[k - 1];
        }
        while (k > 0 && tokens_[k] != id) {
            k = fail_[k - 1];
        }
        return tokens_[k] == id ? k + 1 : 0;
    }

  private:
    std::size_t h_;
    std::string_view first_;
    std::string_view last_;
    Encoding encoding_;
    std::vector<std::string_view> keys_;
    std::unordered_map<std::string_view, int> ids_;
    std::vector<int> tokens_;
    std::vector<std::size_t> fail_;
};

// Tells which windows of h lines in a sequence of lines are copies of the header.
// Inner lines are checked directly while that stays cheap; past a budget of line
// comparisons proportional to the sequence, one token match over the whole sequence
// answers instead, so that a sequence made to defeat early exits still costs one pass.
template <class LineAt> class CopyFinder {
  public:
    CopyFinder(const Pattern& pattern, LineAt lineAt, std::size_t size, std::size_t from)
        : pattern_(pattern), lineAt_(lineAt), size_(size), from_(from), budget_(4 * size + 64) {}

    // Requires from <= s and s + h <= size.
    bool isCopy(std::size_t s) {
        const std::size_t h = pattern_.height();
        if (lineAt_(s) != pattern_.first() || lineAt_(s + h - 1) != pattern_.last()) {
            return false;
        }
        if (h <= 2) {
            return true;
        }
        if (!inner_.empty()) {
            return inner_[s];
        }
        std::size_t j = 0;
        while (j + 1 < h && budget_ > 0 && pattern_.innerAgrees(j, lineAt_(s + j))) {
            ++j;
            --budget_;
        }
        if (j + 1 < h && budget_ == 0) {
            matchInner();
            return inner_[s];
        }
        return j + 1 == h;
    }

  private:
    void matchInner() {
        const std::size_t m = pattern_.innerLength();
        inner_.assign(size_, false);
        std::size_t k = 0;
        for (std::size_t i = from_; i < size_; ++i) {
            k = pattern_.step(k, pattern_.token(lineAt_(i)));
            if (k == m) {
                inner_[i + 1 - m] = true;
            }
        }
    }

    const Pattern& pattern_;
    LineAt lineAt_;
    std::size_t size_;
    std::size_t from_;
    std::size_t budget_;
    std::vector<bool> inner_; // once filled: which lines start h - 1 agreeing inner lines
};

using Line = std::uint32_t; // the line list's own limit keeps line numbers in 32 bits

// The lines still in a report as lines are removed, in original numbering: a bit for
// each removed line, and the two ends of each gap of removed lines. Memory grows with
// what is removed, not with the report, which would cost a plain report its speed.
class LiveLines {
  public:
    explicit LiveLines(std::size_t lines)
        : removed_(lines, false), end_(static_cast<Line>(lines)) {}

    // Past the last line.
    Line end() const { return end_; }
    // Requires l live and l < end().
    Line next(Line l) const {
        const Line k = l + 1;
        return k < end_ && removed_[k] ? gapEnd_.find(k)->second : k;
    }
    // Requires l live, with a live line before it.
    Line prev(Line l) const {
        const Line k = l - 1;
        return removed_[k] ? gapStart_.find(k)->second - 1 : k;
    }

    // Removes the h live lines from s on, s > 0; returns the live line after them.
    Line remove(Line s, std::size_t h) {
        Line first = s;
        if (removed_[s - 1]) {
            first = gapStart_.find(s - 1)->second;
            gapStart_.erase(s - 1);
        }
        Line l = s;
        for (std::size_t j = 0; j < h; ++j) {
            const Line following = next(l);
            removed_[l] = true;
            if (following != l + 1) {
                // The gap after l joins this one.
                gapEnd_.erase(l + 1);
                gapStart_.erase(following - 1);
            }
            l = following;
        }
        gapEnd_[first] = l;
        gapStart_[l - 1] = first;
        return l;
    }

    // Each gap as its first line and the live line after it (or end()).
    const std::unordered_map<Line, Line>& gaps() const { return gapEnd_; }

  private:
    std::vector<bool> removed_;
    Line end_;
    std::unordered_map<Line, Line> gapEnd_;   // first line of a gap -> the line after it
    std::unordered_map<Line, Line> gapStart_; // last line of a gap -> its first line
};

} // namespace

namespace {

Removal copiesInOneRun(const LineList& report, const LineList& header) {
    const std::size_t h = header.count();
    const std::size_t n = report.count();
    Removal removal(n, Reason::MarkedHeading);
    if (h == 0) {
        return removal;
    }
    const Pattern pattern(header, report.encoding());
    CopyFinder finder(
        pattern, [&report](std::size_t i) { return report.line(i); }, n, kFirstCandidateLine);
    // Removals only ever lie before the candidate, so report lines from the candidate
    // on are the original lines: the scan runs on original numbering throughout.
    for (std::size_t o = kFirstCandidateLine; o + h <= n;) {
        if (finder.isCopy(o)) {
            removal.take(o, h);
            removal.addCopy();
            o += h + 1;
        } else {
            ++o;
        }
    }
    return removal;
}

Removal copiesUntilNoneLeft(const LineList& report, const LineList& header);

} // namespace

Removal FindCopies(const LineList& report, const LineList& header, Runs runs) {
    return runs == Runs::Once ? copiesInOneRun(report, header)
                              : copiesUntilNoneLeft(report, header);
}

std::size_t DeleteHeaders(LineList& report, const LineList& header, std::size_t* copies) {
    const Removal removal = copiesInOneRun(report, header);
    Remove(report, removal);
    if (copies) {
        *copies = removal.copies();
    }
    return header.count();
}

std::size_t DeleteHeadersRepeated(LineList& report, const LineList& header) {
    const Removal removal = copiesUntilNoneLeft(report, header);
    Remove(report, removal);
    return removal.copies();
}

namespace {

Removal copiesUntilNoneLeft(const LineList& report, const LineList& header) {
    const std::size_t h = header.count();
    const std::size_t n = report.count();
    Removal removal(n, Reason::MarkedHeading);
    if (h == 0 || n < kFirstCandidateLine + h) {
        return removal;
    }
    const Pattern pattern(header, report.encoding());

    // Each run takes its copies from those the report holds when it starts. A run
    // changes the report only where it removed a copy, so the copies of the next run
    // are among the windows that now span a removal, and the lines each removal passed
    // over: only those are examined again, and each run costs what it removes.
    std::vector<Line> copies;
    {
        CopyFinder finder(
            pattern, [&report](std::size_t i) { return report.line(i); }, n, kFirstCandidateLine);
        for (std::size_t s = kFirstCandidateLine; s + h <= n; ++s) {
            if (finder.isCopy(s)) {
                copies.push_back(static_cast<Line>(s));
            }
        }
    }
    if (copies.empty()) {
        return removal;
    }

    LiveLines live(n);
    std::size_t removedCopies = 0;
    std::vector<Line> after; // the line after each copy a run removed
    std::vector<Line> region;
    std::vector<Line> examined;
    std::vector<bool> queued(n, false);
    while (!copies.empty()) {
        after.clear();
        Line passedOver = 0; // a run's next copy starts after this line
        for (const Line s : copies) {
            if (s > passedOver) {
                passedOver = live.remove(s, h);
                after.push_back(passedOver);
                ++removedCopies;
            }
        }

        copies.clear();
        for (const Line a : after) {
            if (a == live.end()) {
                continue;
            }
            // The windows through this removal start on the h - 1 lines before it.
            Line b = a;
            std::size_t before = 0;
            for (; before + 1 < h; ++before) {
                const Line p = live.prev(b);
                if (p < kFirstCandidateLine) {
                    break;
                }
                b = p;
            }
            region.clear();
            for (Line l = b; l != live.end() && region.size() < before + h; l = live.next(l)) {
                region.push_back(l);
            }
            CopyFinder finder(
                pattern, [&](std::size_t i) { return report.line(region[i]); }, region.size(), 0);
            // Regions of nearby removals overlap; each window is examined once, in order.
            for (std::size_t q = 0; q <= before && q + h <= region.size(); ++q) {
                if (queued[region[q]]) {
                    continue;
                }
                queued[region[q]] = true;
                examined.push_back(region[q]);
                if (finder.isCopy(q)) {
                    copies.push_back(region[q]);
                }
            }
        }
        for (const Line l : examined) {
            queued[l] = false;
        }
        examined.clear();
    }

    for (const auto& [first, end] : live.gaps()) {
        removal.take(first, end - first);
    }
    for (std::size_t c = 0; c < removedCopies; ++c) {
        removal.addCopy();
    }
    return removal;
}

} // namespace

} // namespace report
