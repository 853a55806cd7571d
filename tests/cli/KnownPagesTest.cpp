// The example reports' pages, byte for byte as kept in tests/data/pages: the same on every
// system the program is built for (Linux, and Windows under Wine). After a deliberate
// change to the pages, write them again with the Linux build:
//   rpt2html OPTIONS -f -o tests/data/pages/PAGE examples/REPORT

#include "cli/Tool.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

TEST(Rpt2htmlKnownPages, TheExamplesGiveTheKeptPagesByteForByte) {
    const std::string examples = EXAMPLES_DIR;
    const std::string pages = std::string(SOURCE_DIR) + "/tests/data/pages/";
    const struct {
        std::vector<std::string> options;
        std::string report;
        std::string page;
    } cases[] = {
        {{"--header-lines", "1-6"}, "week12.rpt", "week12-header-lines.html"},
        {{"--auto-header"}, "week12.rpt", "week12-auto-header.html"},
        {{"--auto-header", "--frame", "modern"}, "week13.rpt", "week13-modern.html"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        std::vector<std::string> args = {kTool};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.insert(args.end(), {"-o", dir.file("page.html"), examples + "/" + c.report});
        const auto r = run(args);
        EXPECT_EQ(r.status, 0) << r.err;
        const std::string expected = readFile(pages + c.page);
        ASSERT_FALSE(expected.empty()) << c.page;
        EXPECT_TRUE(readFile(dir.file("page.html")) == expected) << c.page;
    }
}

} // namespace
