// The one-pass heading removal, and the removal repeated until none is left, against the
// scan told step by step. Input: header
// bytes, a NUL, report bytes; the report is UTF-8 when the header's first byte is odd.

#include "FuzzCommon.h"
#include "report/LineList.h"
#include "support/StepByStepScan.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = asView(data, size);
    const std::size_t split = bytes.find('\0');
    if (split == std::string_view::npos) {
        return 0;
    }
    const report::LineList header(report::normalizeBreaks(bytes.substr(0, split)));
    const std::string reportText = report::normalizeBreaks(bytes.substr(split + 1));
    const auto encoding =
        split > 0 && (data[0] & 1) ? report::Encoding::Utf8 : report::Encoding::Windows1252;
    report::LineList fast(reportText, encoding);
    report::LineList slow(reportText, encoding);
    FUZZ_CHECK(DeleteHeaders(fast, header) == stepByStepScan(slow, header));
    FUZZ_CHECK(fast.text() == slow.text());
    FUZZ_CHECK(fast.count() == slow.count());
    for (std::size_t i = 0; i < fast.count(); ++i) {
        FUZZ_CHECK(fast.fullLine(i) == slow.fullLine(i));
    }
    // And run after run until none is left.
    report::LineList fastAll(reportText, encoding);
    report::LineList slowAll(reportText, encoding);
    FUZZ_CHECK(DeleteHeadersRepeated(fastAll, header) == repeatedScan(slowAll, header));
    FUZZ_CHECK(fastAll.text() == slowAll.text());
    FUZZ_CHECK(fastAll.count() == slowAll.count());
    return 0;
}
