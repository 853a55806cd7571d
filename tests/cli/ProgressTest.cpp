// The progress line, on a pseudo-terminal.

#include "cli/Tool.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

TEST(Rpt2htmlBatch, ShowsProgressOnATerminalOnly) {
    TempDir dir;
    const std::string a = dir.write("a.rpt", "one\r\n");
    const std::string b = dir.write("b.rpt", "two\r\n");
    const std::string missing = dir.file("missing.rpt");
    const std::string shown = runOnTerminal({kTool, "-j", "1", a, missing, b});
    // The progress line is redrawn in place, errors print as whole lines above it, and it
    // is gone before the summary.
    EXPECT_NE(shown.find("\rrpt2html: 0/3 " + a), std::string::npos) << shown;
    EXPECT_NE(shown.find("\rrpt2html: 2/3 " + b), std::string::npos) << shown;
    EXPECT_NE(shown.find("\r\033[Krpt2html: Cannot open file " + missing +
                         ": No such file or directory\r\n"),
              std::string::npos)
        << shown;
    const std::string end = "\r\033[Krpt2html: 2 pages written, 1 failed\r\n";
    ASSERT_GE(shown.size(), end.size());
    EXPECT_EQ(shown.substr(shown.size() - end.size()), end);

    EXPECT_EQ(runOnTerminal({kTool, "-f", "-q", a, b}), "");
    EXPECT_EQ(runOnTerminal({kTool, "-f", a}), ""); // one report: no progress, no summary
}
