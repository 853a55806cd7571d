#include "report/LineList.h"
#include "support/Removals.h"
#include "support/StepByStepScan.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <random>

using report::LineList;

namespace {

std::vector<std::string> page1(std::size_t lines = 14) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < lines; ++i) {
        out.push_back("page one line " + std::to_string(i));
    }
    return out;
}

// Exactly the 75 characters on which inner lines are compared. A character appended to it stands
// at column 76, where a difference counts in a heading's first or last line but not in an inner
// one.
const std::string kWide = std::string(75, '=');

} // namespace

TEST(DeleteHeaders, ScanRules) {
    const std::vector<std::string> hd = {"RESULTS", "Place Name", "===== ===="};
    struct Case {
        const char* name;
        std::vector<std::string> header;
        std::vector<std::string> report;
        bool trailingBreak;
        std::vector<std::string> expected;
    };
    // The first and last heading lines must match in full, and the lines between them on 75
    // characters. That is why a two-line heading has no loosely compared line. After a removal the
    // line that moves up is passed over: of three equal lines at 14, 15 and 16 the first goes, the
    // second moves to 14 and is skipped, and the third goes.
    const std::vector<Case> cases = {
        {"a copy from line 14 goes", hd, page1() + hd + std::vector<std::string>{"1 Ann"}, true,
         page1() + std::vector<std::string>{"1 Ann"}},
        {"a copy starting at line 13 stays", hd, page1(13) + hd + std::vector<std::string>{"x"},
         true, page1(13) + hd + std::vector<std::string>{"x"}},
        {"a copy ending the report goes", hd, page1() + hd, false, page1()},
        {"the first line must equal in full, also beyond column 75",
         {kWide + "A", "x", kWide + "B"},
         page1() + std::vector<std::string>{kWide + "a", "x", kWide + "B"},
         true,
         page1() + std::vector<std::string>{kWide + "a", "x", kWide + "B"}},
        {"trailing spaces on the first line count", hd,
         page1() + std::vector<std::string>{"RESULTS ", "Place Name", "===== ===="}, true,
         page1() + std::vector<std::string>{"RESULTS ", "Place Name", "===== ===="}},
        {"an inner line needs agree only on 75 characters",
         {"T", kWide + "inner", "E"},
         page1() + std::vector<std::string>{"T", kWide + "INNER and more", "E", "after"},
         true,
         page1() + std::vector<std::string>{"after"}},
        {"an inner line that differs early stays",
         {"T", "Place Name", "E"},
         page1() + std::vector<std::string>{"T", "Place name", "E"},
         true,
         page1() + std::vector<std::string>{"T", "Place name", "E"}},
        {"an inner line ending early does not agree",
         {"T", "Place Name", "E"},
         page1() + std::vector<std::string>{"T", "Place", "E"},
         true,
         page1() + std::vector<std::string>{"T", "Place", "E"}},
        {"case matters",
         {"Results"},
         page1() + std::vector<std::string>{"RESULTS"},
         true,
         page1() + std::vector<std::string>{"RESULTS"}},
        {"with two lines both are compared whole",
         {"T", kWide + "1"},
         page1() + std::vector<std::string>{"T", kWide + "2"},
         true,
         page1() + std::vector<std::string>{"T", kWide + "2"}},
        {"a copy right after a removed copy survives the run", hd, page1() + hd + hd, true,
         page1() + hd},
        {"one header line, three equal lines: first and third go",
         {"RESULTS"},
         page1() + std::vector<std::string>{"RESULTS", "RESULTS", "RESULTS"},
         true,
         page1() + std::vector<std::string>{"RESULTS"}},
        {"a report shorter than 14 + h lines is left alone", hd, page1(10) + hd, true,
         page1(10) + hd},
    };
    for (const auto& c : cases) {
        LineList rep(joinLines(c.report, c.trailingBreak));
        const LineList header(joinLines(c.header, true));
        std::size_t copies = 0;
        // The result is the number of heading lines, even when nothing was removed. How many
        // copies went comes back through the pointer.
        EXPECT_EQ(DeleteHeaders(rep, header, &copies), c.header.size()) << c.name;
        // Only whole copies may go. In the first case 18 lines become 15 under a heading of 3
        // lines, which is one copy.
        EXPECT_EQ(copies * c.header.size(), c.report.size() - c.expected.size()) << c.name;
        // When the copy removed was the end of a report without a last break, the line before it
        // becomes the last one and keeps its own break, so the text then ends in a break after
        // all.
        EXPECT_EQ(rep.text(),
                  joinLines(c.expected, c.trailingBreak || c.expected.size() < c.report.size()))
            << c.name;
    }
}

TEST(DeleteHeaders, InAUtf8ReportInnerLinesAgreeOnTheirFirst75Characters) {
    const std::string e40 = eacute(40);
    const std::string e75 = eacute(75);
    struct Case {
        const char* name;
        std::string inner; // of the header; the report's copy has "B"
        bool removedInUtf8;
        bool removedInWindows1252;
    };
    // An é takes two bytes in UTF-8. After 40 of them the next character is number 41 but byte 81:
    // within the first 75 characters, yet past the first 75 bytes. A report read as Windows-1252
    // counts bytes and so loses the copy, while one read as UTF-8 keeps it. After 75 of them the
    // difference lies beyond both limits.
    const std::vector<Case> cases = {
        {"differing at character 41, byte 81", e40 + "A", false, true},
        {"differing at character 76", e75 + "A", true, true},
        {"differing at character 75", eacute(74) + "A", false, true},
    };
    for (const auto& c : cases) {
        std::string copy = c.inner;
        // Only the last character differs between heading and copy, so its position alone decides
        // the outcome.
        copy.back() = 'B';
        const std::vector<std::string> rep = page1() + std::vector<std::string>{"T", copy, "E"};
        for (const auto encoding : {report::Encoding::Utf8, report::Encoding::Windows1252}) {
            LineList list(joinLines(rep, true), encoding);
            // The heading is built the same way for both encodings; it is the report's encoding
            // that sets how the 75 are counted.
            const LineList header(joinLines({"T", c.inner, "E"}, true));
            DeleteHeaders(list, header);
            // The report has 14 opening lines and the 3 of the copy, so a count of 14 means that
            // the copy went whole.
            const bool removed = list.count() == 14;
            EXPECT_EQ(removed,
                      encoding == report::Encoding::Utf8 ? c.removedInUtf8 : c.removedInWindows1252)
                << c.name << (encoding == report::Encoding::Utf8 ? " (UTF-8)" : " (Windows-1252)");
        }
    }
}

TEST(DeleteHeaders, EmptyHeaderExaminesNothing) {
    LineList rep(joinLines(page1() + std::vector<std::string>{""}, true));
    const std::string before = rep.text();
    EXPECT_EQ(DeleteHeaders(rep, LineList()), 0u);
    EXPECT_EQ(rep.text(), before);
}

TEST(DeleteHeaders, SecondRunTakesAdjacentCopiesAndThenNothing) {
    const std::vector<std::string> hd = {"H1", "H2"};
    LineList rep(joinLines(page1() + hd + hd + std::vector<std::string>{"row"} + hd, true));
    const LineList header(joinLines(hd, false)); // no break after the last marked line: same block
    DeleteHeaders(rep, header);
    EXPECT_EQ(rep.text(), joinLines(page1() + hd + std::vector<std::string>{"row"}, true));
    DeleteHeaders(rep, header);
    EXPECT_EQ(rep.text(), joinLines(page1() + std::vector<std::string>{"row"}, true));
    DeleteHeaders(rep, header);
    EXPECT_EQ(rep.text(), joinLines(page1() + std::vector<std::string>{"row"}, true));
}

TEST(DeleteHeaders, AgreesWithTheStepByStepScan) {
    // Few distinct lines make copies, near-copies and adjacent copies common; long
    // reports of nearly equal lines drive the scan onto its one-pass inner match. Each
    // report is read as UTF-8 or as Windows-1252 at random.
    const std::vector<std::string> alphabet = {"H",
                                               "h",
                                               "x",
                                               "",
                                               kWide + "a",
                                               kWide + "b",
                                               std::string(4100, 'L') + "1",
                                               std::string(4100, 'L') + "2",
                                               eacute(40) + "a",
                                               eacute(40) + "b",
                                               eacute(75) + "c",
                                               eacute(75) + "d"};
    std::mt19937 rng(20261215);
    // Every tenth round is a long report of two kinds of line: "H" and "h", or in rounds 10, 30,
    // 50 and so on the pair at 8 and 9, which differ at character 41 but agree on their first 75
    // bytes. The other rounds are short and draw on the whole alphabet.
    for (int round = 0; round < 3000; ++round) {
        const bool big = round % 10 == 0;
        const std::size_t symbols = big ? 2 : alphabet.size();
        // Half the long reports are of two lines that agree on 75 bytes, not characters.
        const std::size_t first = big && round % 20 == 10 ? 8 : 0;
        std::uniform_int_distribution<std::size_t> pick(first, first + symbols - 1);
        std::vector<std::string> rep(
            std::uniform_int_distribution<std::size_t>(0, big ? 3000 : 60)(rng));
        for (auto& l : rep) {
            l = alphabet[pick(rng)];
        }
        // The heading may come out empty, as may the report, so both scans must also agree on
        // doing nothing.
        std::vector<std::string> hd(
            std::uniform_int_distribution<std::size_t>(0, big ? 40 : 5)(rng));
        for (auto& l : hd) {
            l = alphabet[pick(rng)];
        }
        const bool trailing = rng() % 2 == 0;
        const auto encoding = rng() % 2 ? report::Encoding::Utf8 : report::Encoding::Windows1252;
        LineList fast(joinLines(rep, trailing), encoding);
        LineList slow(joinLines(rep, trailing), encoding);
        const LineList header(joinLines(hd, rng() % 2 == 0));
        ASSERT_EQ(DeleteHeaders(fast, header), stepByStepScan(slow, header));
        ASSERT_EQ(fast.text(), slow.text()) << "round " << round;
        // The count is checked besides the text, because the list's lines could be out of step
        // with a text that is right.
        ASSERT_EQ(fast.count(), slow.count());
    }
}

TEST(DeleteHeadersRepeated, TakesTheCopiesThatRemovalsJoin) {
    const std::vector<std::string> none;
    struct Case {
        const char* name;
        std::vector<std::string> header;
        std::vector<std::string> body; // from line 14 on
        std::vector<std::string> expected;
        std::size_t copies;
    };
    const std::vector<Case> cases = {
        {"adjacent copies all go",
         {"H1", "H2"},
         {"H1", "H2", "H1", "H2", "H1", "H2", "r"},
         {"r"},
         3},
        {"a copy closing around a removed one goes",
         {"A", "B"},
         {"A", "A", "A", "B", "B", "B"},
         none,
         3},
        {"an inner line that agrees on 75 characters joins a copy",
         {"T", kWide + "1", "E"},
         {"T", "T", kWide + "1", "E", kWide + "2", "E", "r"},
         {"r"},
         2},
        {"lines 0 to 13 never start a copy, however joined", {"A", "B"}, {"B", "A", "B"}, {"B"}, 1},
        {"nothing to remove", {"A", "B"}, {"B", "A"}, {"B", "A"}, 0},
    };
    for (const auto& c : cases) {
        std::vector<std::string> start = page1(13) + std::vector<std::string>{"A"};
        LineList rep(joinLines(start + c.body, true));
        // Unlike the single scan, this one returns the number of copies removed.
        EXPECT_EQ(DeleteHeadersRepeated(rep, LineList(joinLines(c.header, true))), c.copies)
            << c.name;
        EXPECT_EQ(rep.text(), joinLines(start + c.expected, true)) << c.name;
    }
    LineList rep(joinLines(page1() + std::vector<std::string>{"A"}, true));
    // An empty heading must end at once with 0, though repeating until nothing matches might
    // suggest otherwise.
    EXPECT_EQ(DeleteHeadersRepeated(rep, LineList()), 0u);
    EXPECT_EQ(rep.text(), joinLines(page1() + std::vector<std::string>{"A"}, true));
}

TEST(DeleteHeadersRepeated, AgreesWithTheStepByStepScanRunRepeatedly) {
    // Two or three kinds of line make copies that removals join, nested many deep; long
    // headings over few kinds of line drive the examination onto its token match.
    const std::vector<std::string> alphabet = {"A", "B", kWide + "a", kWide + "b", "", "C"};
    std::mt19937 rng(1215);
    for (int round = 0; round < 4000; ++round) {
        // Gives 2 to 7 kinds of line, and the next line caps this at the 6 there are. Round 14,
        // for one, gives 2 + 2 + 3 = 7 and uses 6.
        const std::size_t symbols = 2 + round % 3 + (round % 7 == 0 ? 3 : 0);
        std::uniform_int_distribution<std::size_t> pick(0, std::min(symbols, alphabet.size()) - 1);
        const bool big = round % 50 == 0;
        std::vector<std::string> hd(
            std::uniform_int_distribution<std::size_t>(1, big ? 30 : 6)(rng));
        for (auto& l : hd) {
            // Headings of mostly one line make every window a near-copy.
            l = round % 4 == 0 && rng() % 8 != 0 ? alphabet[0] : alphabet[pick(rng)];
        }
        // Copies pushed into each other nest many deep; a changed line here and there
        // leaves near-copies that only part of the nesting completes.
        std::vector<std::string> rep =
            page1(std::uniform_int_distribution<std::size_t>(0, 16)(rng));
        const std::size_t pushes =
            std::uniform_int_distribution<std::size_t>(0, big ? 120 : 25)(rng);
        for (std::size_t p = 0; p < pushes; ++p) {
            // The place may be the very end, hence the added 1, which also keeps the divisor from
            // being 0 while the report is still empty. It is worked out anew for each insertion,
            // because inserting invalidates iterators.
            const auto at = rep.begin() + static_cast<long>(rng() % (rep.size() + 1));
            // About one insertion in four is a single line, which can spoil a copy it lands in;
            // the others push in a whole heading, often into the middle of an earlier one.
            if (rng() % 4 == 0) {
                rep.insert(at, alphabet[pick(rng)]);
            } else {
                rep.insert(at, hd.begin(), hd.end());
            }
        }
        const bool trailing = rng() % 2 == 0;
        LineList fast(joinLines(rep, trailing));
        LineList slow(joinLines(rep, trailing));
        const LineList header(joinLines(hd, true));
        ASSERT_EQ(DeleteHeadersRepeated(fast, header), repeatedScan(slow, header))
            << "round " << round;
        ASSERT_EQ(fast.text(), slow.text()) << "round " << round;
        ASSERT_EQ(fast.count(), slow.count());
    }
}
