#include "DeleteHeaders.h"

#include <string_view>
#include <unordered_map>
#include <vector>

namespace report {

namespace {

// The part of a line that inner lines must agree on: 75 characters, which in a UTF-8
// report are more bytes than that.
std::string_view innerKey(std::string_view line, Encoding encoding) {
    return line.substr(0, prefixBytes(line, kInnerCompareWidth, encoding));
}

// Which report lines start a run of h - 1 lines agreeing with the header's lines
// 0..h-2 on their first 75 bytes: a token match (KMP) over line keys, so that a
// report made to defeat early exits still costs one pass.
std::vector<bool> innerMatches(const LineList& report, const LineList& header, std::size_t from) {
    const std::size_t m = header.count() - 1;
    const Encoding encoding = report.encoding();
    std::unordered_map<std::string_view, int> ids;
    std::vector<int> pattern(m);
    for (std::size_t j = 0; j < m; ++j) {
        pattern[j] = ids.emplace(innerKey(header.line(j), encoding), static_cast<int>(ids.size()))
                         .first->second;
    }
    std::vector<std::size_t> fail(m, 0);
    for (std::size_t q = 1, k = 0; q < m; ++q) {
        while (k > 0 && pattern[q] != pattern[k]) {
            k = fail[k - 1];
        }
        if (pattern[q] == pattern[k]) {
            ++k;
        }
        fail[q] = k;
    }
    std::vector<bool> starts(report.count(), false);
    std::size_t k = 0;
    for (std::size_t i = from; i < report.count(); ++i) {
        const auto found = ids.find(innerKey(report.line(i), encoding));
        const int id = found == ids.end() ? -1 : found->second;
        while (k > 0 && pattern[k] != id) {
            k = fail[k - 1];
        }
        if (pattern[k] == id) {
            ++k;
        }
        if (k == m) {
            starts[i + 1 - m] = true;
            k = fail[k - 1];
        }
    }
    return starts;
}

bool agreeInner(std::string_view a, std::string_view b, Encoding encoding) {
    return innerKey(a, encoding) == innerKey(b, encoding);
}

} // namespace

std::size_t DeleteHeaders(LineList& report, const LineList& header) {
    const std::size_t h = header.count();
    if (h == 0) {
        return 0;
    }
    const std::size_t n = report.count();
    const std::string_view first = header.line(0);
    const std::string_view last = header.line(h - 1);

    // Inner lines are checked directly while that stays cheap; past a budget of line
    // comparisons proportional to the report, switch to the one-pass token match.
    std::size_t budget = 4 * n + 64;
    std::vector<bool> inner;
    bool haveInner = false;

    std::vector<std::size_t> removed;
    // Removals only ever lie before the candidate, so report lines from the candidate
    // on are the original lines: the scan runs on original numbering throughout.
    std::size_t o = kFirstCandidateLine;
    while (o + h <= n) {
        bool match = report.line(o) == first && report.line(o + h - 1) == last;
        if (match && h > 2) {
            if (haveInner) {
                match = inner[o];
            } else {
                std::size_t j = 0;
                while (j + 1 < h && budget > 0 &&
                       agreeInner(report.line(o + j), header.line(j), report.encoding())) {
                    ++j;
                    --budget;
                }
                if (j + 1 < h && budget == 0) {
                    inner = innerMatches(report, header, kFirstCandidateLine);
                    haveInner = true;
                    match = inner[o];
                } else {
                    match = j + 1 == h;
                }
            }
        }
        if (match) {
            removed.push_back(o);
            o += h + 1;
        } else {
            ++o;
        }
    }
    report.removeBlocks(removed, h);
    return h;
}

} // namespace report
