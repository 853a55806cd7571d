// The heading finder: whatever it finds lies on later pages only, each block in one place
// of its own, after page 1's own evidence of pages; removing it keeps page 1 and every
// line outside the blocks, in order.

#include "FuzzCommon.h"
#include "report/DeleteHeaders.h"
#include "report/FindHeading.h"
#include "report/LineList.h"
#include "support/Removals.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const report::LineList rep(report::normalizeBreaks(asView(data, size)));
    const auto found = report::FindHeading(rep);
    if (!found) {
        return 0;
    }
    const std::size_t n = rep.count();
    const std::size_t len = found->length;
    FUZZ_CHECK(len >= 1 && len <= report::kMaxHeadingLines);
    FUZZ_CHECK(!found->copies.empty());
    FUZZ_CHECK(found->firstEvidence ? found->copies.front() > *found->firstEvidence
                                    : found->copies.front() >= report::kFirstCandidateLine);
    std::size_t taken = 0;
    for (std::size_t k = 0; k < found->copies.size(); ++k) {
        FUZZ_CHECK(found->copies[k] < n);
        FUZZ_CHECK(k == 0 || found->copies[k] >= found->copies[k - 1] + len);
        taken += std::min(len, n - found->copies[k]);
    }
    FUZZ_CHECK(found->heading.count >= 1 && found->heading.first + found->heading.count <= len);
    FUZZ_CHECK(found->evidenceAt <= len);
    if (found->firstPage) {
        FUZZ_CHECK(found->firstPage->first + found->firstPage->count <= found->copies.front());
    }
    FUZZ_CHECK(!report::EvidenceOf(*found).empty());

    report::LineList left(rep.text());
    RemoveHeadings(left, *found);
    FUZZ_CHECK(left.count() + taken == n);
    std::size_t i = 0;
    std::size_t k = 0;
    for (std::size_t j = 0; j < left.count(); ++j, ++i) {
        if (k < found->copies.size() && i == found->copies[k]) {
            i += len;
            ++k;
        }
        FUZZ_CHECK(left.fullLine(j) == rep.fullLine(i));
    }
    return 0;
}
