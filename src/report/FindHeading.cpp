#include "FindHeading.h"

#include "DeleteHeaders.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace report {

namespace {

bool isBlank(std::string_view line) {
    return line.find_first_not_of(" \t\f") == std::string_view::npos;
}

// Line values: 0 for a line equal to none of the lines a heading can be made of, else
// a small number shared by equal lines (at most 53 of them, so a byte holds it: the
// report's size in memory stays small). kGap never equals a line.
using LineValue = std::uint8_t;
constexpr LineValue kOther = 0;
constexpr LineValue kGap = UINT8_MAX;

// A cheap sieve before the full hash: the length and the bytes at both ends. Lines that
// can equal no heading line are mostly told apart without reading them whole.
class Sieve {
  public:
    void add(std::string_view line) { bits_[slot(line)] = true; }
    bool mayHold(std::string_view line) const { return bits_[slot(line)]; }

  private:
    static constexpr std::size_t kBits = std::size_t{1} << 16;
    static std::size_t slot(std::string_view line) {
        std::uint64_t head = 0;
        std::uint64_t tail = 0;
        const std::size_t n = std::min<std::size_t>(8, line.size());
        std::memcpy(&head, line.data(), n);
        std::memcpy(&tail, line.data() + line.size() - n, n);
        const std::uint64_t mixed =
            (head * 0x9E3779B97F4A7C15u) ^ (tail * 0xC2B2AE3D27D4EB4Fu) ^ line.size();
        return static_cast<std::size_t>((mixed ^ (mixed >> 29)) * 0xBF58476D1CE4E5B9u >> 48);
    }

    std::vector<bool> bits_ = std::vector<bool>(kBits, false);
};

struct Best {
    std::size_t covered = 0;
    HeadingRun run;
};

bool better(std::size_t covered, std::size_t length, const Best& best) {
    // Runs come earliest first, so an equal cover and length never displaces the best.
    return covered > best.covered || (covered == best.covered && length > best.run.length);
}

} // namespace

std::optional<HeadingRun> FindHeading(const LineList& report) {
    const std::size_t n = report.count();
    const std::size_t from = kFirstCandidateLine;
    if (n <= from) {
        return std::nullopt;
    }
    // Every line a heading can hold lies in this prefix; each later line is looked up
    // once by its bytes, so the lines are hashed once in all.
    const std::size_t prefix = std::min(n, from - 1 + kMaxHeadingLines);
    std::unordered_map<std::string_view, LineValue> ids;
    Sieve sieve;
    for (std::size_t i = 0; i < prefix; ++i) {
        const std::string_view line = report.line(i);
        ids.emplace(line, static_cast<LineValue>(ids.size() + 1));
        sieve.add(line);
    }

    // Each later line's value, and where each value occurs.
    const std::size_t textSize = n - from;
    std::vector<LineValue> text(textSize);
    std::vector<std::vector<std::uint32_t>> where(ids.size() + 1);
    for (std::size_t t = 0; t < textSize; ++t) {
        const std::string_view line = report.line(from + t);
        LineValue id = kOther;
        if (sieve.mayHold(line)) {
            const auto found = ids.find(line);
            if (found != ids.end()) {
                id = found->second;
                where[id].push_back(static_cast<std::uint32_t>(t));
            }
        }
        text[t] = id;
    }

    constexpr std::size_t kRun = kMaxHeadingLines;
    std::vector<LineValue> pattern(kRun);
    std::vector<std::uint8_t> agree; // for each later start: lines from it that agree with the run
    std::vector<LineValue> seq;      // run | gap | text, for the Z-function
    std::vector<std::uint8_t> z;
    Best best;

    for (std::size_t s = 0; s < from; ++s) {
        const std::vector<std::uint32_t>& starts = where[ids.at(report.line(s))];
        if (starts.empty() || isBlank(report.line(s))) {
            continue;
        }
        const std::size_t maxLength = std::min(kRun, n - s);
        for (std::size_t j = 0; j < maxLength; ++j) {
            pattern[j] = ids.at(report.line(s + j));
        }
        // selfAgree[p]: how far the run from its line p on agrees with the run itself.
        std::vector<std::size_t> selfAgree(maxLength, 0);
        for (std::size_t p = 1; p < maxLength; ++p) {
            while (p + selfAgree[p] < maxLength &&
                   pattern[selfAgree[p]] == pattern[p + selfAgree[p]]) {
                ++selfAgree[p];
            }
        }

        agree.resize(starts.size());
        if (starts.size() * maxLength <= textSize) {
            // Few copies of the first line: comparing each directly stays within one pass.
            for (std::size_t c = 0; c < starts.size(); ++c) {
                const std::size_t t = starts[c];
                std::size_t k = 0;
                while (k < maxLength && t + k < textSize && text[t + k] == pattern[k]) {
                    ++k;
                }
                agree[c] = static_cast<std::uint8_t>(k);
            }
        } else {
            // Many: one Z-function pass over [run | gap | text] gives every agreement in
            // linear time, whatever the report repeats.
            if (seq.empty()) {
                seq.assign(kRun + 1 + textSize, kGap);
                std::copy(text.begin(), text.end(), seq.begin() + kRun + 1);
                z.assign(seq.size(), 0);
            }
            for (std::size_t j = 0; j < kRun; ++j) {
                seq[j] = j < maxLength ? pattern[j] : kGap;
            }
            std::size_t l = 0;
            std::size_t r = 0;
            for (std::size_t i = 1; i < seq.size(); ++i) {
                std::size_t k = i < r ? std::min<std::size_t>(r - i, z[i - l]) : 0;
                while (i + k < seq.size() && seq[k] == seq[i + k]) {
                    ++k; // stops at the gap, so k never exceeds kRun
                }
                z[i] = static_cast<std::uint8_t>(k);
                if (i + k > r) {
                    l = i;
                    r = i + k;
                }
            }
            for (std::size_t c = 0; c < starts.size(); ++c) {
                agree[c] = z[kRun + 1 + starts[c]];
            }
        }

        // withAtLeast[L]: later lines where a copy of the run's first L lines starts.
        std::vector<std::size_t> withAtLeast(kRun + 2, 0);
        for (std::size_t c = 0; c < starts.size(); ++c) {
            ++withAtLeast[agree[c]];
        }
        for (std::size_t len = kRun; len-- > 1;) {
            withAtLeast[len] += withAtLeast[len + 1];
        }

        for (std::size_t len = maxLength; len >= 1; --len) {
            const std::size_t found = withAtLeast[len];
            if (found == 0) {
                continue;
            }
            const std::size_t bound = len * std::min(found, textSize / len);
            if (!better(bound, len, best)) {
                continue;
            }
            // Copies can overlap only when the run repeats within itself (a period
            // shorter than the run); only then take them as the removal does.
            bool periodic = false;
            for (std::size_t p = 1; p < len && !periodic; ++p) {
                periodic = selfAgree[p] >= len - p;
            }
            std::size_t copies = found;
            if (periodic) {
                copies = 0;
                std::size_t next = 0;
                for (std::size_t c = 0; c < starts.size(); ++c) {
                    if (starts[c] >= next && agree[c] >= len) {
                        ++copies;
                        next = starts[c] + len;
                    }
                }
            }
            if (better(copies * len, len, best)) {
                best.covered = copies * len;
                best.run = HeadingRun{s, len, copies};
            }
        }
    }
    if (best.covered == 0) {
        return std::nullopt;
    }
    return best.run;
}

} // namespace report
