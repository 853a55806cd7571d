#include "report/DeleteHeaders.h"

#include "report/LayeredBits.h"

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
    const std::size_t firstSize = pattern.first().size();
    for (std::size_t o = kFirstCandidateLine; o + h <= n;) {
        if (report.mayBeOfSize(o, firstSize) && finder.isCopy(o)) {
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

namespace {

// Takes the h live lines from s on out of `live`; returns the live line after them, or
// the report's end.
std::size_t removeLive(LayeredBits& live, std::size_t s, std::size_t h) {
    std::size_t l = s;
    for (std::size_t j = 0; j < h; ++j) {
        const std::size_t following = live.next(l + 1);
        live.reset(l);
        l = following == LayeredBits::npos ? live.size() : following;
    }
    return l;
}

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
    // over: only those are examined again, and each run costs what it removes. Lines
    // keep their original numbers; every set of them is a bit per line, so that a
    // report of nothing but copies costs a few bits a line, not words.
    LayeredBits copies(n);
    {
        CopyFinder finder(
            pattern, [&report](std::size_t i) { return report.line(i); }, n, kFirstCandidateLine);
        const std::size_t firstSize = pattern.first().size();
        for (std::size_t s = kFirstCandidateLine; s + h <= n; ++s) {
            if (report.mayBeOfSize(s, firstSize) && finder.isCopy(s)) {
                copies.set(s);
            }
        }
    }
    if (copies.next(0) == LayeredBits::npos) {
        return removal;
    }

    LayeredBits live(n, true);
    LayeredBits after(n); // the line after each copy a run removed
    std::size_t removedCopies = 0;
    std::vector<std::size_t> region;
    for (bool more = true; more;) {
        std::size_t passedOver = 0; // a run's next copy starts after this line
        for (std::size_t s = copies.next(0); s != LayeredBits::npos; s = copies.next(s + 1)) {
            copies.reset(s);
            if (s > passedOver) {
                passedOver = removeLive(live, s, h);
                if (passedOver < n) {
                    after.set(passedOver);
                }
                ++removedCopies;
            }
        }

        more = false;
        // Regions of nearby removals overlap, and they come in order: a window at or
        // before the last one examined in this run has been examined.
        std::size_t examinedTo = 0;
        for (std::size_t a = after.next(0); a != LayeredBits::npos; a = after.next(a + 1)) {
            after.reset(a);
            // The windows through this removal start on the h - 1 lines before it.
            std::size_t b = a;
            std::size_t before = 0;
            for (; before + 1 < h; ++before) {
                const std::size_t p = live.prev(b - 1);
                if (p == LayeredBits::npos || p < kFirstCandidateLine) {
                    break;
                }
                b = p;
            }
            region.clear();
            for (std::size_t l = b; l != LayeredBits::npos && region.size() < before + h;
                 l = live.next(l + 1)) {
                region.push_back(l);
            }
            CopyFinder finder(
                pattern, [&](std::size_t i) { return report.line(region[i]); }, region.size(), 0);
            for (std::size_t q = 0; q <= before && q + h <= region.size(); ++q) {
                if (region[q] <= examinedTo) {
                    continue;
                }
                examinedTo = region[q];
                if (finder.isCopy(q)) {
                    copies.set(region[q]);
                    more = true;
                }
            }
        }
    }

    // What went is every line no longer live, a gap at a time.
    for (std::size_t gap = live.nextAbsent(0); gap < n;) {
        const std::size_t l = live.next(gap);
        const std::size_t to = l == LayeredBits::npos ? n : l;
        removal.take(gap, to - gap);
        gap = to < n ? live.nextAbsent(to) : n;
    }
    for (std::size_t c = 0; c < removedCopies; ++c) {
        removal.addCopy();
    }
    return removal;
}

} // namespace

} // namespace report
