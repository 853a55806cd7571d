// The one-pass heading removal against the scan told step by step. Input: header
// bytes, a NUL, report bytes.

#include "DeleteHeaders.h"
#include "FuzzCommon.h"
#include "LineList.h"

namespace {

std::size_t stepByStep(report::LineList& rep, const report::LineList& header) {
    const std::size_t h = header.count();
    if (h == 0) {
        return 0;
    }
    std::size_t k = 13;
    while (true) {
        ++k;
        if (k + h > rep.count()) {
            break;
        }
        bool match = rep.line(k) == header.line(0);
        if (match) {
            match = rep.line(k + h - 1) == header.line(h - 1);
        }
        if (match && h > 2) {
            for (std::size_t j = 0; j <= h - 2; ++j) {
                match = match && rep.line(k + j).substr(0, 75) == header.line(j).substr(0, 75);
            }
        }
        if (match) {
            for (std::size_t j = h; j-- > 0;) {
                rep.remove(k + j);
            }
        }
    }
    return h;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = asView(data, size);
    const std::size_t split = bytes.find('\0');
    if (split == std::string_view::npos) {
        return 0;
    }
    const report::LineList header(report::normalizeBreaks(bytes.substr(0, split)));
    const std::string reportText = report::normalizeBreaks(bytes.substr(split + 1));
    report::LineList fast(reportText);
    report::LineList slow(reportText);
    FUZZ_CHECK(report::DeleteHeaders(fast, header) == stepByStep(slow, header));
    FUZZ_CHECK(fast.text() == slow.text());
    FUZZ_CHECK(fast.count() == slow.count());
    for (std::size_t i = 0; i < fast.count(); ++i) {
        FUZZ_CHECK(fast.fullLine(i) == slow.fullLine(i));
    }
    return 0;
}
