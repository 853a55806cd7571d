#include "report/FindHeading.h"
#include "report/LineList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using report::FindHeading;
using report::LineList;

namespace {

// A report line, and whether it is later pages' furniture that must go.
struct Line {
    std::string text;
    bool goes = false;
};
using Report = std::vector<Line>;

Report operator+(Report a, const Report& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Report keep(const std::vector<std::string>& lines) {
    Report r;
    for (const auto& l : lines) {
        r.push_back({l, false});
    }
    return r;
}

Report go(const std::vector<std::string>& lines) {
    Report r;
    for (const auto& l : lines) {
        r.push_back({l, true});
    }
    return r;
}

// Result rows of invented runners, places from..to.
Report rows(int from, int to) {
    static const char* first[] = {"Ada", "Bram", "Cleo", "Dov", "Esme", "Fenn", "Gwen"};
    static const char* last[] = {"Ashdown", "Brackley", "Cordwell", "Dunmore", "Elsworth"};
    std::vector<std::string> out;
    for (int p = from; p <= to; ++p) {
        std::string place = std::to_string(p);
        place.insert(0, 5 - place.size(), ' ');
        out.push_back(place + "  " + first[p % 7] + " " + last[p % 5] + " " +
                      std::to_string(p * 7 % 60) + ":" + std::to_string(10 + p % 50));
    }
    return keep(out);
}

std::string join(const Report& r) {
    std::string text;
    for (const auto& l : r) {
        text += l.text + "\r\n";
    }
    return text;
}

// What is left once the finder's furniture is removed, against what must be left.
void expectRemoves(const Report& r, const std::string& what) {
    LineList rep(join(r));
    if (const auto found = FindHeading(rep)) {
        report::RemoveHeadings(rep, *found);
    }
    Report left;
    for (const auto& l : r) {
        if (!l.goes) {
            left.push_back(l);
        }
    }
    EXPECT_EQ(rep.text(), join(left)) << what;
}

const std::vector<std::string> kHead = {
    "              LAKESIDE 8K ROAD RACE", "         Millbrook, 14 May 2026", "",
    "Place Name              Time", "===== ================= ====="};

// Pages of `perPage` rows each, page k opened by head(k) (page 1's stays).
template <class Head> Report paged(int pages, int perPage, Head head) {
    Report r;
    for (int k = 1; k <= pages; ++k) {
        Report h = head(k);
        if (k == 1) {
            for (auto& l : h) {
                l.goes = false;
            }
        }
        r = r + h +
            rows((k - 1) * perPage + 1, k == pages ? (k - 1) * perPage + perPage / 2 : k * perPage);
    }
    return r;
}

// An event table of a meet: its title, its own separators and column line, its rows.
Report event(int number, int swimmers) {
    return keep({"Event " + std::to_string(number) + "  Girls 100 Yard Freestyle",
                 "===============================", "    Name           Age Team   Time",
                 "==============================="}) +
           rows(number * 100, number * 100 + swimmers - 1);
}

} // namespace

TEST(FindHeading, RemovesLaterPagesFurnitureOnly) {
    const auto head = [](int) { return go(kHead); };
    Report meet;
    const int swimmers[] = {3, 9, 4, 17, 6, 2, 11, 8, 5, 13};
    for (int e = 0; e < 10; ++e) {
        meet = meet + event(e + 1, swimmers[e]);
    }
    Report twoDays = meet;
    for (int e = 0; e < 10; ++e) {
        twoDays = twoDays + event(e + 11, swimmers[9 - e]);
    }
    Report cycling;
    const int riders[] = {12, 30, 7, 22, 15};
    for (int d = 0; d < 5; ++d) {
        cycling = cycling +
                  keep({"", "Category " + std::to_string(d + 1) + " Men",
                        "Pl  Rider              Team           Time"}) +
                  rows(d * 40 + 1, d * 40 + riders[d]);
    }
    const struct {
        const char* what;
        Report report;
    } cases[] = {
        {"a heading on every page", paged(4, 30, head)},
        {"page 1 indents its title differently and lacks a line",
         paged(4, 30,
               [](int k) {
                   return k == 1 ? keep({"    LAKESIDE 8K ROAD RACE", "", kHead[3], kHead[4]})
                                 : go(kHead);
               })},
        {"a page-number line above the heading",
         paged(5, 30,
               [](int k) {
                   return go({"", "                     Page " + std::to_string(k)}) + go(kHead);
               })},
        {"a page number in the title line",
         paged(3, 30,
               [](int k) {
                   return go({"LAKESIDE 8K ROAD RACE                Page " + std::to_string(k) +
                              " of 3"}) +
                          go({kHead[3], kHead[4]});
               })},
        {"a footer at the bottom of each page",
         paged(4, 30,
               [](int k) {
                   return k == 1 ? keep(kHead) : go({"  printed 7:04PM", ""}) + go(kHead);
               })},
        {"a form feed starts each page of any length", keep({"\f"}) + keep(kHead) + rows(1, 17) +
                                                           go({"\f"}) + go(kHead) + rows(18, 60) +
                                                           go({"\f"}) + go(kHead) + rows(61, 75)},
        {"two pages: the second's heading of several lines", paged(2, 40, head)},
        {"a meet's tables repeat their separators irregularly", meet},
        {"a meet with page headings keeps its tables' own separators",
         [&] {
             Report r;
             int k = 0;
             std::size_t line = 0;
             for (const auto& l : twoDays) {
                 if (line++ % 30 == 0) {
                     ++k;
                     r = r + (k == 1 ? keep({"Page 1"}) + keep(kHead)
                                     : go({"Page " + std::to_string(k)}) + go(kHead));
                 }
                 r.push_back(l);
             }
             return r;
         }()},
        {"divisions print their own column lines", cycling},
        {"one page", keep(kHead) + rows(1, 50)},
        {"a table repeated once is no page", keep({"==== ====", "Team Score"}) + rows(1, 25) +
                                                 keep({"==== ====", "Team Score"}) + rows(26, 40)},
    };
    for (const auto& c : cases) {
        expectRemoves(c.report, c.what);
    }
}

TEST(FindHeading, SaysWhereThePagesPrintIt) {
    const Report r = paged(3, 30, [](int k) {
        return k == 1 ? keep({"  LAKESIDE 8K", "Place Name  Time"})
                      : go({"  printed 7:04PM", "", "Page " + std::to_string(k), "LAKESIDE 8K",
                            "Place Name  Time"});
    });
    const auto found = FindHeading(LineList(join(r)));
    ASSERT_TRUE(found);
    // Page 2's block starts with page 1's footer, on line 33 (0-based 32).
    EXPECT_EQ(found->copies, (std::vector<std::size_t>{32, 67}));
    EXPECT_EQ(found->length, 5u);
    EXPECT_EQ(found->heading, (report::LineSpan{3, 2}));
    EXPECT_EQ(found->pageNumbers, std::vector<std::size_t>{2});
    EXPECT_EQ(found->footer, (report::LineSpan{0, 1}));
    ASSERT_TRUE(found->firstPage);
    EXPECT_EQ(*found->firstPage, (report::LineSpan{0, 2}));

    EXPECT_FALSE(FindHeading(LineList()));
    EXPECT_FALSE(FindHeading(LineList("no break at the end")));
}

// Random reports with furniture planted on every page (or none), in every combination
// the finder knows; what it removes must be exactly what was planted.
TEST(FindHeading, FindsWhatWasPlantedInRandomReports) {
    std::mt19937 random(20261215);
    const auto pick = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    for (int round = 0; round < 400; ++round) {
        const int pages = 1 + static_cast<int>(pick(8));
        const int perPage = 20 + static_cast<int>(pick(40));
        std::vector<std::string> head;
        for (std::size_t j = 0, len = 1 + pick(6); j < len; ++j) {
            head.push_back(
                pick(5) == 0 ? "" : "HEADING " + std::to_string(round) + "/" + std::to_string(j));
        }
        head.front() = "TITLE " + std::to_string(round);
        if (head.back().empty()) {
            head.back() = "Place Name Time";
        }
        const bool numbered = pick(2) == 0;
        // With two pages a footer has nothing to be compared with.
        const bool footer = pages >= 3 && pick(3) == 0;
        const bool firstDiffers = pick(3) == 0;
        // Two pages show a heading only by what both print alike.
        const bool firstLacksTitle = pages >= 3 && firstDiffers && pick(2) == 0;
        const bool table = pick(2) == 0;
        std::vector<std::string> distinct = head;
        distinct.push_back(footer ? "footer" : "");
        std::sort(distinct.begin(), distinct.end());
        const auto different =
            std::count_if(distinct.begin(), std::unique(distinct.begin(), distinct.end()),
                          [](const std::string& l) { return !l.empty(); });
        // Two pages show a page heading only by a page number or three different lines.
        const bool planted = pages >= 3 || (pages == 2 && (numbered || different >= 3));
        Report r;
        int place = 1;
        for (int k = 1; k <= pages; ++k) {
            Report h;
            if (footer && k > 1) {
                h = h + keep({"  footer line"});
            }
            if (numbered) {
                h = h + keep({"            - " + std::to_string(k) + " -"});
            }
            std::vector<std::string> own = head;
            if (k == 1 && firstDiffers) {
                // Page 1 indents its title differently, or leaves it out.
                own.front().insert(0, " ");
                if (firstLacksTitle && own.size() > 1) {
                    own.erase(own.begin());
                }
            }
            h = h + keep(own);
            if (k > 1 && planted) {
                for (auto& l : h) {
                    l.goes = true;
                }
            }
            r = r + h;
            const int body = k == pages
                                 ? 1 + static_cast<int>(pick(static_cast<std::size_t>(perPage)))
                                 : perPage;
            for (int b = 0; b < body; ++b) {
                if (table && b + 3 < body && pick(12) == 0) {
                    // A table's own separators, never spaced like pages; pages keep
                    // their length.
                    r = r + keep({"=== table ===", "=== table ==="});
                    ++b;
                } else {
                    r = r + rows(place, place);
                    ++place;
                }
            }
        }
        if (!planted) {
            for (auto& l : r) {
                l.goes = false;
            }
        }
        expectRemoves(r, "round " + std::to_string(round));
        if (HasFailure()) {
            break;
        }
    }
}
