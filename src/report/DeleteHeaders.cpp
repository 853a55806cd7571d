#include "DeleteHeaders.h"

#include <cstdint>
#include <cstring>
#include <numeric>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace report {

namespace {

std::string_view innerKey(std::string_view line) {
    return line.substr(0, kInnerCompareWidth);
}

// The header block as the scan compares it: its first and last lines whole, and the
// inner keys of its lines 0 to h-2 as a pattern of tokens for a token match (KMP).
class Pattern {
  public:
    explicit Pattern(const LineList& header)
        : h_(header.count()), first_(header.line(0)), last_(header.line(h_ - 1)) {
        if (h_ <= 2) {
            return;
        }
        for (std::size_t j = 0; j + 1 < h_; ++j) {
            keys_.push_back(innerKey(header.line(j)));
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

    bool endsAgree(std::string_view firstLine, std::string_view lastLine) const {
        return firstLine == first_ && lastLine == last_;
    }
    bool innerAgrees(std::size_t j, std::string_view line) const {
        return innerKey(line) == keys_[j];
    }

    int token(std::string_view line) const {
        const auto found = ids_.find(innerKey(line));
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
        if (!pattern_.endsAgree(lineAt_(s), lineAt_(s + h - 1))) {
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

} // namespace

std::size_t DeleteHeaders(LineList& report, const LineList& header, std::size_t* copies) {
    if (copies) {
        *copies = 0;
    }
    const std::size_t h = header.count();
    if (h == 0) {
        return 0;
    }
    const std::size_t n = report.count();
    const Pattern pattern(header);
    CopyFinder finder(
        pattern, [&report](std::size_t i) { return report.line(i); }, n, kFirstCandidateLine);
    std::vector<std::size_t> removed;
    // Removals only ever lie before the candidate, so report lines from the candidate
    // on are the original lines: the scan runs on original numbering throughout.
    for (std::size_t o = kFirstCandidateLine; o + h <= n;) {
        if (finder.isCopy(o)) {
            removed.push_back(o);
            o += h + 1;
        } else {
            ++o;
        }
    }
    report.removeBlocks(removed, h);
    if (copies) {
        *copies = removed.size();
    }
    return h;
}

std::size_t DeleteHeadersRepeated(LineList& report, const LineList& header) {
    const std::size_t h = header.count();
    const std::size_t n = report.count();
    if (h == 0 || n < kFirstCandidateLine + h) {
        return 0;
    }
    const Pattern pattern(header);

    // Each run takes its copies from those the report holds when it starts. A run
    // changes the report only where it removed a copy, so the copies of the next run
    // are among the windows that now span a removal, and the lines each removal passed
    // over: only those are examined again, and each run costs what it removes.
    using Line = std::uint32_t; // the line list's own limit keeps line numbers in 32 bits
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
        return 0;
    }

    // The lines still in the report, in original numbering, as a doubly linked list.
    const Line end = static_cast<Line>(n);
    std::vector<Line> next(n);
    std::vector<Line> prev(n);
    std::iota(next.begin(), next.end(), Line{1});
    std::iota(prev.begin() + 1, prev.end(), Line{0});

    std::size_t removedCopies = 0;
    std::vector<Line> after; // the line after each copy a run removed
    std::vector<Line> region;
    std::vector<Line> examined;
    std::vector<bool> queued(n, false);
    while (!copies.empty()) {
        after.clear();
        Line passedOver = 0; // a run's next copy starts after this line
        for (const Line s : copies) {
            if (s <= passedOver) {
                continue;
            }
            Line last = s;
            for (std::size_t j = 1; j < h; ++j) {
                last = next[last];
            }
            const Line a = next[last];
            next[prev[s]] = a;
            if (a != end) {
                prev[a] = prev[s];
            }
            ++removedCopies;
            after.push_back(a);
            passedOver = a;
        }

        copies.clear();
        for (const Line a : after) {
            if (a == end) {
                continue;
            }
            // The windows through this removal start on the h - 1 lines before it.
            Line b = a;
            std::size_t before = 0;
            while (before + 1 < h && prev[b] >= kFirstCandidateLine) {
                b = prev[b];
                ++before;
            }
            region.clear();
            for (Line l = b; l != end && region.size() < before + h; l = next[l]) {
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

    // Cut the removed lines out of the text in one pass, the kept stretches sliding down.
    const char* base = report.text().data();
    const std::size_t size = report.text().size();
    auto startOf = [&](Line l) {
        return l == end ? size : static_cast<std::size_t>(report.fullLine(l).data() - base);
    };
    std::vector<std::pair<std::size_t, std::size_t>> cuts; // byte ranges to remove
    for (Line l = 0; l != end; l = next[l]) {
        if (next[l] != l + 1) {
            cuts.emplace_back(startOf(l + 1), startOf(next[l]));
        }
    }
    std::string text = report.takeText();
    std::size_t written = cuts.front().first;
    for (std::size_t c = 0; c < cuts.size(); ++c) {
        const std::size_t from = cuts[c].second;
        const std::size_t to = c + 1 < cuts.size() ? cuts[c + 1].first : text.size();
        std::memmove(text.data() + written, text.data() + from, to - from);
        written += to - from;
    }
    text.resize(written);
    report.setText(std::move(text));
    return removedCopies;
}

} // namespace report
