// --auto-header on small multi-page reports laid out as timing programs print them.

#include "cli/Tool.h"
#include "report/LineList.h"
#include "report/Page.h"

#include "support/TempDir.h"
#include "support/Text.h"

#include <gtest/gtest.h>

namespace {

// Result rows `from` to `to`, invented runners.
Lines rows(int from, int to) {
    static const char* first[] = {"Ada",  "Bram", "Cleo", "Dov",  "Esme",
                                  "Fenn", "Gwen", "Hugo", "Isla", "Jory"};
    static const char* last[] = {"Ashdown",  "Brackley", "Cordwell", "Dunmore",
                                 "Elsworth", "Fairley",  "Gorse",    "Hartwell"};
    Lines out;
    for (int p = from; p <= to; ++p) {
        std::string name = std::string(first[p % 10]) + " " + last[p % 8];
        name.resize(20, ' ');
        out.push_back((p < 10    ? "    "
                       : p < 100 ? "   "
                                 : "  ") +
                      std::to_string(p) + " " + name + " M" + std::to_string(20 + p % 5 * 10) +
                      "   " + std::to_string(38 + p / 4) + ":" + std::to_string(10 + p % 50));
    }
    return out;
}

const std::string kTitle = "                 RIVERSIDE 10K ROAD RACE";
const Lines kColumns = {"Place Name                 Div   Time",
                        "===== ==================== ===== ======="};
const Lines kHead = Lines{kTitle, ""} + kColumns;

Lines titled(int page) {
    return Lines{"RIVERSIDE 10K ROAD RACE                       Page " + std::to_string(page), ""} +
           kColumns;
}

struct Case {
    const char* what;
    Lines report;
    Lines expected;
    std::string verbose; // after "rpt2html: REPORT: "
};

std::vector<Case> cases() {
    const Lines ff = {"\f"};
    const Lines ffHead = Lines{"\f" + kTitle, ""} + kColumns;
    const Lines indented = Lines{"      RIVERSIDE 10K ROAD RACE", ""} + kColumns;
    return {
        {"a heading on each page",
         kHead + rows(1, 18) + kHead + rows(19, 36) + kHead + rows(37, 44), kHead + rows(1, 44),
         "page heading lines 23-26 on page 2 (lines 1-4 on page 1); 2 later copies of 4 lines "
         "removed: " +
             kTitle},
        {"page 1 indents its title differently",
         indented + rows(1, 18) + kHead + rows(19, 36) + kHead + rows(37, 44),
         indented + rows(1, 44),
         "page heading lines 23-26 on page 2 (lines 1-4 on page 1); 2 later copies of 4 lines "
         "removed: " +
             kTitle},
        {"a page number in the title line",
         titled(1) + rows(1, 18) + titled(2) + rows(19, 36) + titled(3) + rows(37, 40),
         titled(1) + rows(1, 44 - 4),
         "page heading lines 25-26 on page 2 (lines 3-4 on page 1), page number line 23; 2 "
         "later copies of 4 lines removed: " +
             kColumns[0]},
        {"a page-number line above the heading",
         Lines{"Page 1"} + kHead + rows(1, 18) + Lines{"Page 2"} + kHead + rows(19, 30),
         Lines{"Page 1"} + kHead + rows(1, 30),
         "page heading lines 25-28 on page 2 (lines 2-5 on page 1), page number line 24; 1 "
         "later copy of 5 lines removed: " +
             kTitle},
        {"a form feed starting each title", ffHead + rows(1, 18) + ffHead + rows(19, 30),
         ffHead + rows(1, 30),
         "page heading lines 23-26 on page 2 (lines 1-4 on page 1); 1 later copy of 4 lines "
         "removed: ^L" +
             kTitle},
        {"a form feed on its own line before each page",
         ff + kHead + rows(1, 18) + ff + kHead + rows(19, 36) + ff + kHead + rows(37, 40),
         ff + kHead + rows(1, 40),
         "page heading lines 25-28 on page 2 (lines 2-5 on page 1); 2 later copies of 5 lines "
         "removed: " +
             kTitle},
    };
}

} // namespace

TEST(Rpt2htmlAutoHeader, RemovesTheHeadingItFinds) {
    TempDir dir;
    for (const auto& c : cases()) {
        const std::string rpt = dir.write("r.rpt", joinLines(c.report));
        const auto r = run({kTool, "--auto-header", "--verbose", "-o", "-", rpt});
        EXPECT_EQ(r.status, 0) << c.what << r.err;
        EXPECT_EQ(r.out, pageOf(joinLines(c.expected))) << c.what;
        EXPECT_EQ(r.err, "rpt2html: " + rpt + ": encoding windows-1252 (plain ASCII)\nrpt2html: " +
                             rpt + ": " + c.verbose + "\n")
            << c.what;
    }
}

TEST(Rpt2htmlAutoHeader, ReadsStandardInputAndWritesStandardOutput) {
    const Case c = cases()[0];
    const auto r = run({kTool, "--auto-header", "--verbose", "-"}, joinLines(c.report));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, pageOf(joinLines(c.expected)));
    EXPECT_EQ(r.err, "rpt2html: standard input: encoding windows-1252 (plain ASCII)\n"
                     "rpt2html: standard input: " +
                         c.verbose + "\n");

    // Copies that follow each other are no pages: nothing goes, whatever --once says.
    const Lines twice = kHead + rows(1, 18) + kHead + kHead + rows(19, 20);
    for (const char* once : {"--once", "--auto-header"}) {
        const auto r2 = run({kTool, "--auto-header", once, "-q", "-"}, joinLines(twice));
        EXPECT_EQ(r2.out, pageOf(joinLines(twice))) << once;
    }
}

TEST(Rpt2htmlAutoHeader, WithoutARepeatedHeadingConvertsWholeAndWarns) {
    Lines notes;
    for (int k = 1; k <= 15; ++k) {
        notes.push_back("Note " + std::to_string(k) + ": the course was remeasured in spring");
    }
    const std::vector<std::pair<const char*, Lines>> reports = {
        {"one page", kHead + rows(1, 40)},
        {"a heading first printed after line 14",
         notes + kHead + rows(1, 18) + kHead + rows(19, 30)},
        {"tables that repeat their column lines unevenly",
         kColumns + rows(1, 7) + kColumns + rows(8, 40) + kColumns + rows(41, 52) + kColumns +
             rows(53, 90)},
    };
    TempDir dir;
    for (const auto& [what, lines] : reports) {
        const std::string rpt = dir.write("r.rpt", joinLines(lines));
        const auto r = run({kTool, "--auto-header", "-o", "-", rpt});
        EXPECT_EQ(r.status, 0) << what;
        EXPECT_EQ(r.out, pageOf(joinLines(lines))) << what;
        EXPECT_EQ(r.err, "rpt2html: warning: " + rpt +
                             ": no repeated page heading found; converted without removal\n")
            << what;
        const auto quiet = run({kTool, "-q", "--auto-header", "-o", "-", rpt});
        EXPECT_EQ(quiet.err, "") << what;
        EXPECT_EQ(quiet.out, r.out) << what;
    }
}

TEST(Rpt2htmlMarkedHeading, SaysWhenItRemovedNothingAndWhereThePagesPrintIt) {
    const Lines indented = Lines{"      RIVERSIDE 10K ROAD RACE", ""} + kColumns;
    const Lines report = indented + rows(1, 18) + kHead + rows(19, 36) + kHead + rows(37, 44);
    TempDir dir;
    const std::string rpt = dir.write("r.rpt", joinLines(report));
    const std::string heading = dir.write("heading.txt", joinLines(Lines{indented[0]}));
    const struct {
        std::vector<std::string> options;
        std::string warning; // empty: none
    } cases[] = {
        {{"--header-lines", "1-4"},
         "lines 1-4 recur nowhere after line 14; page 2 prints its heading as lines 23-26"},
        {{"--header-lines", "1-1"},
         "line 1 recurs nowhere after line 14; page 2 prints its heading as lines 23-26"},
        {{"--header-file", heading},
         "the heading in " + heading +
             " recurs nowhere after line 14; page 2 prints its heading as lines 23-26"},
        {{"--header-lines", "23-26"}, ""},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {kTool};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.insert(args.end(), {"-o", "-", rpt});
        const auto r = run(args);
        EXPECT_EQ(r.status, 0) << c.options[1];
        EXPECT_EQ(r.err,
                  c.warning.empty() ? "" : "rpt2html: warning: " + rpt + ": " + c.warning + "\n")
            << c.options[1];
    }
    // A report without page headings says only that the lines recur nowhere.
    const std::string single = dir.write("s.rpt", joinLines(kHead + rows(1, 30)));
    const auto r = run({kTool, "--header-lines", "1-4", "-o", "-", single});
    EXPECT_EQ(r.err, "rpt2html: warning: " + single + ": lines 1-4 recur nowhere after line 14\n");
}
