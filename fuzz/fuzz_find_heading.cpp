// The heading finder: whatever it chooses is a run of the first page that really recurs
// from line 15 on, and no other run covers more lines (checked by brute force).

#include "DeleteHeaders.h"
#include "FindHeading.h"
#include "FuzzCommon.h"
#include "LineList.h"

#include <algorithm>

namespace {

bool isBlank(std::string_view line) {
    return line.find_first_not_of(" \t\f") == std::string_view::npos;
}

bool sameRun(const report::LineList& r, std::size_t a, std::size_t b, std::size_t len) {
    for (std::size_t j = 0; j < len; ++j) {
        if (r.line(a + j) != r.line(b + j)) {
            return false;
        }
    }
    return true;
}

// Copies from line 14 on, taken left to right without overlap.
std::size_t copiesOf(const report::LineList& r, std::size_t first, std::size_t len) {
    std::size_t copies = 0;
    for (std::size_t t = report::kFirstCandidateLine; t + len <= r.count();) {
        if (sameRun(r, first, t, len)) {
            ++copies;
            t += len;
        } else {
            ++t;
        }
    }
    return copies;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const report::LineList rep(report::normalizeBreaks(asView(data, size)));
    const auto found = report::FindHeading(rep);
    std::size_t bestCover = 0;
    if (rep.count() <= 400) {
        for (std::size_t s = 0; s < report::kFirstCandidateLine && s < rep.count(); ++s) {
            if (isBlank(rep.line(s))) {
                continue;
            }
            for (std::size_t len = 1; len <= report::kMaxHeadingLines && s + len <= rep.count();
                 ++len) {
                bestCover = std::max(bestCover, len * copiesOf(rep, s, len));
            }
        }
    }
    if (!found) {
        FUZZ_CHECK(bestCover == 0);
        return 0;
    }
    FUZZ_CHECK(found->first < report::kFirstCandidateLine);
    FUZZ_CHECK(found->length >= 1 && found->length <= report::kMaxHeadingLines);
    FUZZ_CHECK(found->first + found->length <= rep.count());
    FUZZ_CHECK(!isBlank(rep.line(found->first)));
    FUZZ_CHECK(found->copies >= 1);
    FUZZ_CHECK(found->copies == copiesOf(rep, found->first, found->length));
    if (rep.count() <= 400) {
        FUZZ_CHECK(found->copies * found->length == bestCover);
    }
    return 0;
}
