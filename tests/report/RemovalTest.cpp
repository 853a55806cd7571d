/*
 * Checks marking lines of a report for removal, cutting them out and putting them back. A Removal
 * is made for a fixed number of lines, and take marks stretches in it, each with a reason. Remove
 * then cuts those lines from a LineList, while RemoveKeeping cuts them and returns a record of
 * what went. PutBack applies that record to the list the cut left behind, after which text and
 * line index must match the original.
 */
#include "report/Removal.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using report::LineList;
using report::Reason;
using report::Removal;
using Span = report::Removal::Span;

TEST(Removal, SpansJoinAdjoiningLinesOfOneReasonAndSplitWhereItChanges) {
    // Across word boundaries of the bits.
    Removal r(200, Reason::Heading);
    r.take(60, 10);
    r.take(70, 3, Reason::PageNumber);
    r.take(73, 2, Reason::Footer);
    r.take(75, 1, Reason::Footer);
    r.take(130, 5, Reason::Heading);
    r.take(150, 50);
    EXPECT_EQ(r.spans(), (std::vector<Span>{{{60, 10}, Reason::Heading},
                                            {{70, 3}, Reason::PageNumber},
                                            {{73, 3}, Reason::Footer},
                                            {{130, 5}, Reason::Heading},
                                            {{150, 50}, Reason::Heading}}));
    EXPECT_EQ(r.lines(), 71u);
    EXPECT_TRUE(r.takes(199));
    EXPECT_FALSE(r.takes(129));
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    r.forEachRun([&](std::size_t first, std::size_t count) { runs.emplace_back(first, count); });
    EXPECT_EQ(runs,
              (std::vector<std::pair<std::size_t, std::size_t>>{{60, 16}, {130, 5}, {150, 50}}));
    // One reason: any order.
    Removal marked(100);
    marked.take(90, 2);
    marked.take(3, 1);
    EXPECT_EQ(marked.spans(), (std::vector<Span>{{{3, 1}, Reason::MarkedHeading},
                                                 {{90, 2}, Reason::MarkedHeading}}));
    EXPECT_TRUE(Removal(10).empty());
    EXPECT_TRUE(Removal().spans().empty());
}

TEST(Removal, TakesExactlyItsLinesAndPutsThemBackByteForByte) {
    struct Case {
        std::string name;
        std::string text;
        std::vector<std::pair<std::size_t, std::size_t>> spans;
        std::string left;
    };
    const std::vector<Case> cases = {
        {"middle", "0\r\n1\r\n2\r\n3\r\n", {{1, 2}}, "0\r\n3\r\n"},
        {"first line", "0\r\n1\r\n2", {{0, 1}}, "1\r\n2"},
        {"last line without a break keeps the break before it",
         "0\r\n1\r\n2",
         {{2, 1}},
         "0\r\n1\r\n"},
        {"last line with its break", "0\r\n1\r\n2\r\n", {{1, 2}}, "0\r\n"},
        {"everything", "0\r\n1", {{0, 2}}, ""},
        {"adjoining spans", "0\r\n1\r\n2\r\n3\r\n4", {{1, 1}, {2, 1}, {4, 1}}, "0\r\n3\r\n"},
        {"nothing", "0\r\n1", {}, "0\r\n1"},
    };
    for (const auto& c : cases) {
        // Two lists with the same text, since Remove and RemoveKeeping must leave the same rest.
        // The second is given an encoding so that the last check can tell whether it survives the
        // cut and the return.
        LineList plain(c.text);
        LineList kept(c.text, report::Encoding::Utf8);
        Removal r(plain.count());
        for (const auto& [first, count] : c.spans) {
            r.take(first, count);
        }
        report::Remove(plain, r);
        EXPECT_EQ(plain.text(), c.left) << c.name;
        const report::Removed removed = report::RemoveKeeping(kept, r);
        EXPECT_EQ(kept.text(), c.left) << c.name;
        EXPECT_EQ(kept.count(), LineList(c.left).count()) << c.name;
        report::PutBack(kept, removed);
        EXPECT_EQ(kept.text(), c.text) << c.name;
        // A list made afresh from the text gives the expected index, as equal text alone would not
        // show a line start left wrong by PutBack.
        const LineList whole(c.text);
        ASSERT_EQ(kept.count(), whole.count()) << c.name;
        for (std::size_t i = 0; i < whole.count(); ++i) {
            EXPECT_EQ(kept.line(i), whole.line(i)) << c.name << ", line " << i;
        }
        EXPECT_EQ(kept.encoding(), report::Encoding::Utf8) << c.name;
    }
}

TEST(Removal, RecordHoldsOnlyWhatWentAndWhere) {
    LineList rep(joinLines({"a", "bb", "ccc", "dddd", "eeeee"}, false));
    Removal r(rep.count());
    r.take(1, 1);
    r.take(3, 2);
    const report::Removed removed = report::RemoveKeeping(rep, r);
    ASSERT_EQ(removed.pieces.size(), 2u);
    EXPECT_EQ(removed.pieces[0].lines.first, 1u);
    EXPECT_EQ(removed.pieces[0].lines.count, 1u);
    EXPECT_EQ(removed.pieces[0].at, 3u);
    EXPECT_EQ(removed.pieces[1].lines.first, 3u);
    EXPECT_EQ(removed.pieces[1].lines.count, 2u);
    // Offsets are those of the text before the cut: a, bb and ccc with their breaks take 3 + 4 + 5
    // = 12 characters, so dddd starts at 12. In the text that is left, the same place is at 8.
    EXPECT_EQ(removed.pieces[1].at, 12u);
    EXPECT_EQ(removed.text, "bb\r\ndddd\r\neeeee");
    EXPECT_EQ(rep.text(), "a\r\nccc\r\n");
}

TEST(Removal, RandomRemovalsComeBackWhole) {
    // The fixed seed makes each run go through the same texts and removals, so a failure can be
    // repeated.
    std::mt19937 rng(7);
    for (int round = 0; round < 300; ++round) {
        Lines lines;
        const std::size_t n = rng() % 300;
        for (std::size_t i = 0; i < n; ++i) {
            lines.push_back(std::string(1 + rng() % 3, static_cast<char>('a' + i % 26)));
        }
        const std::string text = joinLines(lines, rng() % 2 == 0);
        LineList rep(text);
        Removal r(rep.count());
        Lines left;
        // The expected rest is gathered while marking, about one line in three being taken, so it
        // does not depend on the removal being tested.
        for (std::size_t i = 0; i < rep.count(); ++i) {
            if (rng() % 3 == 0) {
                r.take(i, 1);
            } else {
                left.push_back(lines[i]);
            }
        }
        const report::Removed removed = report::RemoveKeeping(rep, r);
        ASSERT_EQ(rep.count(), left.size());
        for (std::size_t i = 0; i < left.size(); ++i) {
            ASSERT_EQ(rep.line(i), left[i]);
        }
        report::PutBack(rep, removed);
        ASSERT_EQ(rep.text(), text);
        // The lines are indexed as they were, whether or not a stretch ended the text.
        ASSERT_EQ(rep.count(), lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            ASSERT_EQ(rep.line(i), lines[i]) << "line " << i;
        }
    }
}
