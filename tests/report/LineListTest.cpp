/*
 * Checks LineList, which holds a report's text as one string and serves it line by line, through
 * building, inserting, appending, removing and loading from a file. Most tests walk a table of
 * small texts and compare both the whole text and the lines read from it. After a change, or after
 * a load, the lines are compared with those of a LineList built afresh from the same text, so an
 * index of line starts that has drifted shows up even where the text is right. Files go into a
 * temporary directory made by each test that needs one.
 */
#include "report/LineList.h"
#include "support/Removals.h"
#include "support/SystemText.h"
#include "support/TempDir.h"
#include "support/Throws.h"
#include "system/Errors.h"
#include "system/SafeSave.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

using report::LineList;

namespace {

// Reads through line(), so a line longer than kReadLimit comes out cut. Each view is copied into a
// string of its own, which lets a temporary LineList be passed in.
std::vector<std::string> linesOf(const LineList& l) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < l.count(); ++i) {
        out.emplace_back(l.line(i));
    }
    return out;
}

} // namespace

TEST(LineList, CountIgnoresAnEmptyLastLine) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    // A CR LF ends a line and starts another only if something follows it: "A\r\nB\r\n" has two
    // lines, "\r\n" has one empty line and the empty text has none.
    const std::vector<Case> cases = {
        {"", {}},
        {"A", {"A"}},
        {"A\r\nB", {"A", "B"}},
        {"A\r\nB\r\n", {"A", "B"}},
        {"\r\n", {""}},
        {"\r\n\r\n", {"", ""}},
        {"A\r\n\r\nB", {"A", "", "B"}},
        {"A\rB\nC", {"A\rB\nC"}}, // only CR LF separates lines
        {"\tx\f\r\n", {"\tx\f"}},
    };
    for (const auto& c : cases) {
        LineList l(c.text);
        EXPECT_EQ(linesOf(l), c.lines) << "text: " << testing::PrintToString(c.text);
        EXPECT_EQ(l.text(), c.text);
    }
}

TEST(LineList, ReadsLongLinesBackCutButKeepsThemWhole) {
    const std::string longLine(5000, 'x');
    LineList l(longLine + "\r\nshort");
    EXPECT_EQ(l.line(0), std::string(LineList::kReadLimit, 'x'));
    EXPECT_EQ(l.fullLine(0), longLine);
    // The cut is made on reading only: the stored text still holds 5000 bytes, the two of the
    // break and the five of "short".
    EXPECT_EQ(l.text().size(), 5000u + 2 + 5);
}

TEST(LineList, InsertAndAppendFollowTheTrailingBreak) {
    struct Case {
        std::string text;
        std::size_t at; // SIZE_MAX: append
        std::string s;
        std::string expected;
    };
    const std::size_t app = SIZE_MAX;
    // A text that ends in a break, or is empty, gains one after the new line. A text without one
    // stays without: "A\r\nB" plus X gives a break before X and none after it. An appended empty
    // line on "A" therefore shows only as the break after A. Inserting puts the string and a break
    // in front of the line at that index, and the string may hold several lines.
    const std::vector<Case> cases = {
        {"", app, "X", "X\r\n"},
        {"", 0, "X", "X\r\n"},
        {"A\r\nB", app, "X", "A\r\nB\r\nX"},
        {"A\r\nB\r\n", app, "X", "A\r\nB\r\nX\r\n"},
        {"A", 0, "X", "X\r\nA"},
        {"A\r\nB", 1, "X", "A\r\nX\r\nB"},
        {"\r\n", app, "X", "\r\nX\r\n"},
        {"A", app, "", "A\r\n"},
        {"A\r\nB", 1, "X\r\nY", "A\r\nX\r\nY\r\nB"},
    };
    for (const auto& c : cases) {
        LineList l(c.text);
        if (c.at == app) {
            l.append(c.s);
        } else {
            l.insert(c.at, c.s);
        }
        EXPECT_EQ(l.text(), c.expected) << testing::PrintToString(c.text) << " + " << c.s;
        // The kept index agrees with a fresh reading of the same text.
        EXPECT_EQ(linesOf(l), linesOf(LineList(c.expected)));
    }
}

TEST(LineList, RemoveTakesTheLineAndItsBreak) {
    struct Case {
        std::string text;
        std::size_t at;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"A\r\nB", 1, "A\r\n"}, // the break before a last unbroken line stays
        {"A\r\nB\r\n", 1, "A\r\n"},
        {"A\r\nB\r\nC", 0, "B\r\nC"},
        {"A", 0, ""},
        {"\r\n", 0, ""},
        {"A\r\nB\r\nC\r\n", 1, "A\r\nC\r\n"},
    };
    for (const auto& c : cases) {
        LineList l(c.text);
        removeLine(l, c.at);
        EXPECT_EQ(l.text(), c.expected) << testing::PrintToString(c.text) << " - " << c.at;
        EXPECT_EQ(linesOf(l), linesOf(LineList(c.expected)));
    }
    // The break left after A must not count as the start of an empty second line.
    LineList l("A\r\nB");
    removeLine(l, 1);
    EXPECT_EQ(l.count(), 1u);
}

TEST(LineList, RemoveLinesMatchesRemovingLineByLine) {
    const std::string text = "0\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7";
    const std::vector<std::pair<std::size_t, std::size_t>> spans = {{1, 2}, {4, 1}, {6, 2}};
    LineList fast(text);
    std::size_t next = 0;
    std::vector<std::string> taken;
    // The first callback is asked for one span after another until it returns false; the second is
    // given the bytes of each span taken out.
    fast.removeLines(
        [&](std::size_t& first, std::size_t& count) {
            if (next == spans.size()) {
                return false;
            }
            std::tie(first, count) = spans[next++];
            return true;
        },
        [&](std::size_t, std::size_t, std::string_view bytes) { taken.emplace_back(bytes); });
    LineList slow(text);
    // Works from the last span to the first, and from the last line of a span to its first, so
    // that a removal never shifts the number of a line still to go.
    for (auto s = spans.rbegin(); s != spans.rend(); ++s) {
        for (std::size_t k = s->second; k-- > 0;) {
            removeLine(slow, s->first + k);
        }
    }
    EXPECT_EQ(fast.text(), slow.text());
    EXPECT_EQ(fast.text(), "0\r\n3\r\n5\r\n");
    EXPECT_EQ(linesOf(fast), linesOf(slow));
    // Each piece carries its lines' breaks; the last has none after 7, because the text ended
    // there.
    EXPECT_EQ(taken, (std::vector<std::string>{"1\r\n2\r\n", "4\r\n", "6\r\n7"}));
}

TEST(LineList, LoadingMakesEveryBreakCrLf) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    // The inputs with a NUL are built with an explicit length, as a string made from the bare
    // literal would end at the NUL.
    const std::vector<Case> cases = {
        {"", ""},
        {"A\r\nB", "A\r\nB"},
        {"A\nB\n", "A\r\nB\r\n"},
        {"A\rB\r", "A\r\nB\r\n"},
        {"A\n\rB", "A\r\n\r\nB"},            // LF CR is two breaks
        {"A\r\r\nB", "A\r\n\r\nB"},          // three lines: A, "", B
        {std::string("A\0B\nC", 5), "A"},    // stops at the first NUL
        {std::string("A\r\0B", 4), "A\r\n"}, // a CR before the NUL is still a break
        {"\x92 caf\xE9\t\f\n", "\x92 caf\xE9\t\f\r\n"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        LineList l;
        l.loadFromFile(dir.write("r.rpt", c.bytes));
        EXPECT_EQ(l.text(), c.text) << testing::PrintToString(c.bytes);
        EXPECT_EQ(report::normalizeBreaks(c.bytes), c.text);
    }
    LineList three;
    three.loadFromFile(dir.write("r.rpt", "A\r\r\nB"));
    EXPECT_EQ(linesOf(three), (std::vector<std::string>{"A", "", "B"}));
}

TEST(LineList, LoadingPairsCrAndLfAcrossReadChunks) {
    // Reads go in 1 MiB pieces; put the CR at the end of the first one.
    std::string bytes((1u << 20) - 1, 'a');
    // The CR is byte 1048575, the last of the first piece, and its LF opens the second. Taken as
    // two breaks they would give three lines. The final lone CR becomes CR LF, which is the one
    // byte added to the size.
    bytes += "\r\nb\r";
    TempDir dir;
    LineList l;
    l.loadFromFile(dir.write("big.rpt", bytes));
    EXPECT_EQ(l.count(), 2u);
    EXPECT_EQ(l.line(1), "b");
    EXPECT_TRUE(l.trailingBreak());
    EXPECT_EQ(l.text().size(), bytes.size() + 1);
}

TEST(LineList, LoadThenSaveGivesBackACrLfFileByteForByte) {
    std::string bytes;
    // Byte 0 is left out because loading stops there, CR and LF because they would be read as
    // breaks.
    for (int b = 1; b < 256; ++b) {
        if (b != '\r' && b != '\n') {
            bytes += static_cast<char>(b);
        }
    }
    bytes += "\r\n\r\nlast";
    TempDir dir;
    LineList l;
    l.loadFromFile(dir.write("in.rpt", bytes));
    sys::writeFileAtomically(dir.file("out.html"), l.text());
    EXPECT_EQ(readFile(dir.file("out.html")), bytes);
}

TEST(LineList, LoadFailuresLeaveTheTextAsItWas) {
    TempDir dir;
    const std::string missing = dir.file("missing.rpt");
    LineList l("keep\r\n");
    EXPECT_THROW_MSG(l.loadFromFile(missing), Open,
                     "Cannot open file " + missing + ": " + noSuchFile());
    EXPECT_FAILS(l.loadFromFile(dir.path().string()), Open);
    EXPECT_EQ(l.text(), "keep\r\n");
}

TEST(LineList, CapacityIsMeasuredOnTheConvertedText) {
    TempDir dir;
    const std::string path = dir.write("r.rpt", "ab\ncd\n"); // 8 bytes once converted
    LineList l("keep");
    // The file's six bytes would fit in seven; its two LF breaks grow by a byte each, which makes
    // eight. The limit itself is still allowed, as the load with 8 shows.
    EXPECT_THROW_MSG(l.loadFromFile(path, 7), InvalidOperation,
                     path + ": Text exceeds memo capacity: the limit is 7 bytes");
    EXPECT_EQ(l.text(), "keep");
    l.loadFromFile(path, 8);
    EXPECT_EQ(l.text(), "ab\r\ncd\r\n");
    // Bytes after a NUL do not count.
    l.loadFromFile(dir.write("n.rpt", std::string("ab\0", 3) + std::string(100, 'x')), 2);
    EXPECT_EQ(l.text(), "ab");
}

TEST(LineList, LoadingIndexesTheLinesAsReadingTheTextWould) {
    // Loading notes where each line starts as it reads; the text set afresh is indexed
    // by a scan of its own. Both must give the same lines.
    std::vector<std::string> inputs = {
        "",
        "\n",
        "\r",
        "\r\n",
        "A",
        "A\n",
        "A\r\nB",
        "A\n\rB\r",
        "\n\n\nA\n\n",
        std::string("A\nB\0C\nD", 7),
        std::string("A\r\0", 3),
        "\xEF\xBB\xBF"
        "A\nB",
        "\xFF\xFE" + std::string("A\0\n\0B\0", 6),
    };
    std::string longLines;
    for (std::size_t n = 0; n < 70; ++n) {
        // Breaks take turns as CR, LF and CR LF after lines of 0 to 69 letters. No line after the
        // first is empty, so a CR never meets the LF of another break.
        longLines += std::string(n, 'x') + (n % 3 == 0 ? "\r" : n % 3 == 1 ? "\n" : "\r\n");
    }
    inputs.push_back(longLines);
    std::string chunks((1u << 20) - 1, 'a'); // a CR LF split between two reads
    inputs.push_back(chunks + "\r\nb\nc");
    TempDir dir;
    for (const auto& bytes : inputs) {
        LineList loaded;
        loaded.loadFromFile(dir.write("r.rpt", bytes));
        // Built from the converted text, so only the two ways of finding line starts are compared
        // here, not the conversion.
        const LineList scanned(loaded.text());
        EXPECT_EQ(loaded.count(), scanned.count()) << testing::PrintToString(bytes.substr(0, 40));
        // For the input of over 1 MiB this compares the first line only up to kReadLimit; the
        // equal counts and the lines after it show that its end was found.
        EXPECT_EQ(linesOf(loaded), linesOf(scanned));
    }
}
