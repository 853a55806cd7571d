// The heading finder: whatever it finds lies on later pages only, each block in one place
// of its own, the heading printed alike on every later page and its page-number lines
// counting; removing it keeps page 1 and every line outside the blocks, in order.

#include "FuzzCommon.h"
#include "report/DeleteHeaders.h"
#include "report/FindHeading.h"
#include "report/LineList.h"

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
    FUZZ_CHECK(found->copies.front() >= report::kFirstCandidateLine);
    for (std::size_t k = 0; k < found->copies.size(); ++k) {
        FUZZ_CHECK(found->copies[k] + len <= n);
        FUZZ_CHECK(k == 0 || found->copies[k] >= found->copies[k - 1] + len);
    }
    FUZZ_CHECK(found->heading.count >= 1 && found->heading.first + found->heading.count <= len);
    if (found->copies.size() >= 2) {
        for (std::size_t o = found->heading.first; o < found->heading.first + found->heading.count;
             ++o) {
            bool counter = false;
            for (const std::size_t p : found->pageNumbers) {
                counter = counter || p == o;
            }
            for (const std::size_t c : found->copies) {
                FUZZ_CHECK(counter || rep.line(c + o) == rep.line(found->copies.front() + o));
            }
        }
    }
    if (found->firstPage) {
        FUZZ_CHECK(found->firstPage->first + found->firstPage->count <= found->copies.front());
    }

    report::LineList left(rep.text());
    report::RemoveHeadings(left, *found);
    FUZZ_CHECK(left.count() + found->copies.size() * len == n);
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
