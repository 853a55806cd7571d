#include "FindHeading.h"
#include "LineList.h"

#include <gtest/gtest.h>

#include <random>

using report::FindHeading;
using report::HeadingRun;
using report::LineList;

namespace {

std::string join(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines) {
        text += l + "\r\n";
    }
    return text;
}

std::vector<std::string> rows(const std::string& prefix, int from, int to) {
    std::vector<std::string> out;
    for (int i = from; i <= to; ++i) {
        out.push_back(prefix + " " + std::to_string(i));
    }
    return out;
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

bool blank(const std::string& s) {
    return s.find_first_not_of(" \t\f") == std::string::npos;
}

// The rule told plainly, every run against every later line: the reference the linear
// search must agree with.
std::optional<HeadingRun> slowFind(const std::vector<std::string>& lines) {
    const std::size_t n = lines.size();
    std::optional<HeadingRun> best;
    std::size_t bestCovered = 0;
    for (std::size_t s = 0; s < 14 && s < n; ++s) {
        if (blank(lines[s])) {
            continue;
        }
        for (std::size_t len = 1; len <= 40 && s + len <= n; ++len) {
            std::size_t copies = 0;
            for (std::size_t t = 14; t + len <= n;) {
                bool equal = true;
                for (std::size_t j = 0; j < len && equal; ++j) {
                    equal = lines[t + j] == lines[s + j];
                }
                if (equal) {
                    ++copies;
                    t += len;
                } else {
                    ++t;
                }
            }
            const std::size_t covered = copies * len;
            if (covered > 0 &&
                (covered > bestCovered || (covered == bestCovered && len > best->length))) {
                best = HeadingRun{s, len, copies};
                bestCovered = covered;
            }
        }
    }
    return best;
}

std::string show(const std::optional<HeadingRun>& r) {
    return r ? std::to_string(r->first) + "+" + std::to_string(r->length) + " x" +
                   std::to_string(r->copies)
             : "none";
}

const std::vector<std::string> kHead = {"  LAKESIDE 8K", "Place Name        Time",
                                        "===== ========== ====="};

} // namespace

TEST(FindHeading, ChoosesByTheRules) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        std::string expected; // first+length xcopies, 0-based
    };
    const std::vector<Case> cases = {
        {"heading on every page",
         kHead + rows("r", 1, 12) + kHead + rows("r", 13, 24) + kHead + rows("r", 25, 30),
         "0+3 x2"},
        {"a changing page number ends the run before it",
         std::vector<std::string>{"Page 1"} + kHead + rows("r", 1, 12) +
             std::vector<std::string>{"Page 2"} + kHead + rows("r", 13, 20),
         "1+3 x1"},
        {"the blank line after each heading goes with it",
         kHead + std::vector<std::string>{""} + rows("r", 1, 12) + kHead +
             std::vector<std::string>{""} + rows("r", 13, 20),
         "0+4 x1"},
        {"a run never starts on a blank or form-feed line",
         std::vector<std::string>{" \f\t"} + kHead + rows("r", 1, 12) +
             std::vector<std::string>{" \f\t"} + kHead + rows("r", 13, 20),
         "1+3 x1"},
        {"nothing repeats", kHead + rows("r", 1, 30), "none"},
        {"too short for a later copy", kHead + rows("r", 1, 11), "none"},
        {"the copy may start on line 14 (0-based), not before",
         rows("p", 1, 13) + std::vector<std::string>{"X"} + std::vector<std::string>{"X"},
         "13+1 x1"},
        {"a run starting on line 14 (0-based) is not a candidate",
         rows("p", 1, 14) + std::vector<std::string>{"X", "X", "X"}, "none"},
        {"a heading first printed after line 14 is not found",
         rows("intro", 1, 15) + kHead + rows("r", 1, 12) + kHead + rows("r", 13, 20), "none"},
        {"more lines covered beats a longer run",
         kHead + rows("r", 1, 11) + kHead +
             std::vector<std::string>{"===== ========== =====", "===== ========== ====="} +
             rows("r", 12, 14) + std::vector<std::string>{"===== ========== ====="},
         "2+1 x4"},
        {"on a tie the longer run",
         std::vector<std::string>{"A", "B", "C"} + rows("r", 1, 11) +
             std::vector<std::string>{"A", "B", "C", "B", "x", "B"},
         "0+3 x1"},
        {"on a tie of cover and length the earlier run",
         std::vector<std::string>{"A", "B"} + rows("r", 1, 12) +
             std::vector<std::string>{"B", "x", "A"},
         "0+1 x1"},
        {"copies of a run that repeats within itself do not overlap",
         std::vector<std::string>(14, "=") + std::vector<std::string>(7, "="), "0+7 x1"},
    };
    for (const auto& c : cases) {
        const LineList rep(join(c.lines));
        EXPECT_EQ(show(FindHeading(rep)), c.expected) << c.what;
        EXPECT_EQ(show(slowFind(c.lines)), c.expected) << c.what << " (reference)";
    }
}

TEST(FindHeading, ComparesLinesAsTheyReadBack) {
    // The scan sees lines cut at the read limit; so does the finder.
    const std::string wide(report::LineList::kReadLimit, 'w');
    std::vector<std::string> lines = {wide + "1"};
    lines = lines + rows("r", 1, 13) + std::vector<std::string>{wide + "2"};
    EXPECT_EQ(show(FindHeading(LineList(join(lines)))), "0+1 x1");
    EXPECT_EQ(show(FindHeading(LineList("no break at the end"))), "none");
    EXPECT_EQ(show(FindHeading(LineList())), "none");
}

TEST(FindHeading, AgreesWithThePlainRuleOnRandomReports) {
    std::mt19937 random(20260601);
    const std::vector<std::string> alphabet = {"A", "B", "C", "", " \f", "==="};
    for (int round = 0; round < 3000; ++round) {
        const std::size_t n = random() % 140;
        std::vector<std::string> lines;
        // A few symbols make long repeats, self-overlapping ones included, likely.
        const std::size_t symbols = 1 + random() % alphabet.size();
        if (round % 3 == 0) {
            // A planted heading of random length, printed again on later pages; its
            // lines all differ, or are a few symbols.
            std::vector<std::string> head;
            for (std::size_t j = 0, len = 1 + random() % 45; j < len; ++j) {
                head.push_back(round % 6 == 0 ? "head " + std::to_string(j)
                                              : alphabet[random() % symbols]);
            }
            while (lines.size() < n) {
                lines = lines + head;
                // Rows of results, or more of the few symbols.
                for (std::size_t j = 0, body = random() % 30; j < body; ++j) {
                    lines.push_back(round % 2 == 0 ? "row " + std::to_string(lines.size())
                                                   : alphabet[random() % symbols]);
                }
            }
        } else {
            for (std::size_t i = 0; i < n; ++i) {
                lines.push_back(alphabet[random() % symbols]);
            }
        }
        const auto expected = slowFind(lines);
        const auto found = FindHeading(LineList(join(lines)));
        ASSERT_EQ(show(found), show(expected))
            << "round " << round << ", " << lines.size() << " lines";
    }
}
