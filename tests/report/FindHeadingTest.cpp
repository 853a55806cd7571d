/*
 * Builds made-up race reports whose lines each carry a goes mark, and checks that taking out what
 * FindHeading finds leaves just the unmarked lines. The builders return a Report; join turns it
 * into the text a LineList is made from, and expectRemoves runs finder and remover on that text
 * and compares the result with the unmarked lines joined the same way. Reports without pages are
 * mostly put to FindHeading directly, which must then return nothing. One test checks the reported
 * positions and reasons themselves, and the random tests draw from fixed seeds, so a failing round
 * comes back on the next run of the same build.
 */
#include "report/FindHeading.h"
#include "report/LineList.h"
#include "support/Removals.h"
#include "support/Reports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

using report::FindHeading;
using report::LineList;
using namespace reports;

namespace {

// Ends each line with a CRLF, the last one included, and gives an empty text for an empty report.
// Both sides of the comparison in expectRemoves depend on this same ending.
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
    // When nothing is found the list stays as it was, so a report with no line marked passes only
    // if its text is left whole. That lets the same check serve paged and unpaged reports.
    if (const auto found = FindHeading(rep)) {
        RemoveHeadings(rep, *found);
    }
    Report left;
    for (const auto& l : r) {
        if (!l.goes) {
            left.push_back(l);
        }
    }
    if (rep.text() == join(left)) {
        return;
    }
    // Name the first line that differs rather than print two whole reports.
    std::size_t i = 0;
    // Stops at the first difference or at the end of the shorter side. If one side is merely
    // longer, i is the shorter side's count and the message shows "(end)" for the side that ran
    // out.
    while (i < left.size() && i < rep.count() && rep.line(i) == left[i].text) {
        ++i;
    }
    ADD_FAILURE() << what << ": the page differs from line " << i + 1 << ": it has \""
                  << (i < rep.count() ? std::string(rep.line(i)) : "(end)") << "\", expected \""
                  << (i < left.size() ? left[i].text : "(end)") << "\"";
}

// The random test casts pick(5) to Number and pick(3) to FirstPage, so the values must stay
// contiguous from 0, and an added one is not drawn until those calls are widened.
enum class Number { None, LineAbove, OfTotal, EndOfTitle, LineBelow };
enum class FirstPage { Same, Indented, NoTitle };

// A multi-page report as a timing program prints it: each page its heading, page 1's
// own always kept, later pages' furniture marked to go.
struct Paged {
    std::vector<std::string> heading = {"                    HARROWGATE HILL 10K",
                                        "              Millbrook Common, 14 March 2026", "",
                                        "Place  Name                  Age Town        Time",
                                        "=====  ===================== === =========== ======"};
    // The size of this vector is also the number of pages, and the total in "Page 1 of 2" comes
    // from it.
    std::vector<int> bodies; // rows on each page
    Number number = Number::None;
    bool footer = false;
    bool formFeed = false;
    FirstPage first = FirstPage::Same;
    int teams = 0; // a team section after the last page, which prints no page heading
};

// Gives text only for the styles that print the number on a line of its own. EndOfTitle gets an
// empty string here because paged() writes that number into the title line itself.
std::string pageNumber(Number style, int k, int pages) {
    switch (style) {
    case Number::LineAbove:
        return rightAligned("Page " + std::to_string(k), 70);
    case Number::OfTotal:
        return "  Page " + std::to_string(k) + " of " + std::to_string(pages);
    case Number::LineBelow:
        return "                          - " + std::to_string(k) + " -";
    default:
        return "";
    }
}

// Each page is a block of furniture followed by its rows. The block is completed before it is
// marked and the rows are added afterwards, so rows are never marked to go.
Report paged(const Paged& s) {
    Report r;
    int place = 1;
    const int pages = static_cast<int>(s.bodies.size());
    for (int k = 1; k <= pages; ++k) {
        Report block;
        // A page's footer is printed at the top of the next page's block, so it is marked together
        // with the heading that follows it. The footer after the last page has no such block and
        // stays.
        if (s.footer && k > 1) {
            block = block + keep({"  Results by Corvane Timing, printed 7:04PM", ""});
        }
        // A fresh copy for each page, so that a number, an indent or a dropped title on one page
        // does not carry over to the next.
        std::vector<std::string> head = s.heading;
        if (s.number == Number::LineAbove || s.number == Number::OfTotal) {
            head.insert(head.begin(), pageNumber(s.number, k, pages));
        } else if (s.number == Number::EndOfTitle) {
            head.front() = padded(head.front(), 60) + "Page " + std::to_string(k);
        } else if (s.number == Number::LineBelow) {
            head.push_back(pageNumber(s.number, k, pages));
        }
        if (k == 1 && s.first == FirstPage::Indented) {
            // The comparison serves as an index: 1 when a page number line was put above the
            // title, otherwise 0, so the indent always lands on the title. The erase below finds
            // the title the same way.
            head[s.number == Number::LineAbove || s.number == Number::OfTotal].insert(0, "   ");
        } else if (k == 1 && s.first == FirstPage::NoTitle) {
            head.erase(head.begin() +
                       (s.number == Number::LineAbove || s.number == Number::OfTotal));
        }
        // Done after the edits above, so the form feed opens whichever line is now the heading's
        // first, be it the page number, the title or, with no title, the line after it. A footer
        // therefore stands before the form feed.
        if (s.formFeed) {
            head.front().insert(0, "\f");
        }
        block = block + keep(head);
        // Marks the whole block of a later page, footer and blank line included. Page 1's block
        // keeps its lines unmarked.
        if (k > 1) {
            for (auto& l : block) {
                l.goes = true;
            }
        }
        // Both places are inclusive and run on across pages: bodies of 50, 50 and 20 give places 1
        // to 50, 51 to 100 and 101 to 120.
        r = r + block + resultRows(place, place + s.bodies[k - 1] - 1);
        place += s.bodies[k - 1];
    }
    if (s.footer) {
        r = r + keep({"  Results by Corvane Timing, printed 7:04PM"});
    }
    if (s.teams > 0) {
        r = r + keep({"", "                    TEAM SCORES", ""});
        for (int t = 0; t < s.teams; ++t) {
            r = r + teamTable(t, 12);
        }
    }
    return r;
}

// Needs at least one page, since back() on an empty vector is undefined. evenPages(5, 54, 30)
// gives 54, 54, 54, 54, 30.
std::vector<int> evenPages(int pages, int body, int last) {
    std::vector<int> b(static_cast<std::size_t>(pages), body);
    b.back() = last;
    return b;
}

// Clears the marks and leaves the text alone, turning a paged report into one from which nothing
// may be taken.
Report unpaged(Report r) {
    for (auto& l : r) {
        l.goes = false;
    }
    return r;
}

// A swim meet's full results: no page heading, events of every size, the same swimmer in
// two events far apart, rows that differ only in their digits.
Report swimMeet() {
    Report r = keep({"          Lakeside Otters Invitational - 7 March 2026", "",
                     "                         Results"});
    // The loop below runs to 18, the number of sizes here, so the two must change together. The
    // swimmer argument moves on by only half an event's size: 0, 6, 21, 24 for the first four
    // events.
    const int sizes[] = {12, 31, 7, 44, 19, 26, 3, 38, 15, 22, 9, 41, 17, 28, 6, 33, 24, 11};
    int swimmer = 0;
    for (int e = 0; e < 18; ++e) {
        r = r + swimEvent(e + 1, sizes[e], swimmer);
        swimmer += sizes[e] / 2;
    }
    return r;
}

Report heats() {
    Report r = keep({"            Northvale Relays - Boys 110 Meter Hurdles", ""});
    for (int h = 1; h <= 8; ++h) {
        r = r + heat(h, 8, 22);
    }
    return r;
}

Report teams(int tables, int lines) {
    Report r = keep({"                 County Cross Country - Team Results", ""});
    for (int t = 0; t < tables; ++t) {
        r = r + teamTable(t, lines);
    }
    return r;
}

// The lap lines differ only in their digits, and the 41, 42 or 40 rows under them put them at
// nearly even distances, much as page headings would be. Lap 4 reads "lap time 64.2   total
// 248.4".
Report laps() {
    Report r = keep({"          Eastfold Indoor Mile - lap by lap", ""});
    for (int lap = 1; lap <= 9; ++lap) {
        r = r +
            keep({"Lap " + std::to_string(lap) + "   lap time 6" + std::to_string(lap % 10) + "." +
                      std::to_string(lap * 3 % 10) + "   total " +
                      std::to_string(60 * lap + lap * 7 % 10) + "." + std::to_string(lap % 7),
                  ""}) +
            resultRows(1, 40 + lap % 3, lap);
    }
    return r;
}

// The two column lines come again word for word over each race, but the race line above them
// changes. With three lines above the rows and a blank after them, the races start 79, 72, 85 and
// 79 lines apart.
Report series() {
    Report r = keep({"            Pellworth Spring Series", ""});
    const int finishers[] = {75, 68, 81, 75, 59};
    for (int race = 1; race <= 5; ++race) {
        r = r +
            keep({"Race " + std::to_string(race) + " - 8 km, " + std::to_string(2 + race * 7) +
                      " April, " + std::to_string(finishers[race - 1]) + " finishers",
                  "Place  Name                  Age Town        Time",
                  "=====  ===================== === =========== ======"}) +
            resultRows(1, finishers[race - 1], race) + keep({""});
    }
    return r;
}

Report withRepeats() {
    // A row printed twice, and a few rows printed twice together, far apart.
    return keep(
               {"        Silverdale 5K", "", "Place  Name                  Age Town        Time"}) +
           resultRows(1, 150) + resultRows(40, 40) + resultRows(151, 320) + resultRows(60, 64) +
           resultRows(321, 500);
}

} // namespace

TEST(FindHeading, RemovesNothingFromReportsWithoutPages) {
    const struct {
        const char* what;
        Report report;
    } cases[] = {
        {"a swim meet's full results", swimMeet()},
        {"heat headings every 22 lines, the wind changing", heats()},
        {"teams' tables with their own column lines every 24 lines", teams(12, 24)},
        {"laps, each heading its times", laps()},
        {"a series' races, each with its own table", series()},
        {"rows printed twice", withRepeats()},
        {"one page", keep({"        Silverdale 5K", ""}) + resultRows(1, 60)},
    };
    for (const auto& c : cases) {
        // Stricter than expectRemoves: a finding that happened to remove nothing would pass there
        // but fails here.
        EXPECT_FALSE(FindHeading(LineList(join(c.report)))) << c.what;
    }
}

TEST(FindHeading, RemovesEveryLaterPagesFurnitureOnly) {
    // Sets only the number style and the page bodies; the rest keeps the defaults of Paged,
    // including its five-line heading.
    const auto numbered = [](Number n, std::vector<int> bodies) {
        Paged s;
        s.number = n;
        s.bodies = std::move(bodies);
        return s;
    };
    Paged trackMeet = numbered(Number::EndOfTitle, {55, 49, 53, 47, 54, 50, 52, 20});
    trackMeet.heading = {"                 NORTHVALE INVITATIONAL", "Results - Saturday"};
    // A cross-country report: five pages, then teams' tables with no page heading.
    Paged crossCountry;
    crossCountry.bodies = evenPages(5, 54, 30);
    crossCountry.teams = 9;
    Paged footed = numbered(Number::LineAbove, evenPages(6, 50, 12));
    footed.footer = true;
    // No page number and no common page length: the form feed and the repeated heading are all
    // that pages of 20, 61, 15 and 33 rows have in common.
    Paged fed;
    fed.formFeed = true;
    fed.bodies = {20, 61, 15, 33};
    Paged indented = numbered(Number::None, evenPages(4, 52, 30));
    indented.first = FirstPage::Indented;
    Paged lacking = numbered(Number::None, evenPages(5, 52, 30));
    lacking.first = FirstPage::NoTitle;
    Paged twoPages = numbered(Number::None, {56, 40});
    Paged twoNumbered = numbered(Number::OfTotal, {56, 40});
    // Leaves one heading line under "Page 1 of 2", so page 2's furniture is just the number line
    // and the column line.
    twoNumbered.heading = {"Place  Name                  Age Town        Time"};
    const struct {
        const char* what;
        Report report;
    } cases[] = {
        {"a track meet's pages of 52 to 60 lines, the page number ending the title",
         paged(trackMeet)},
        {"a cross-country report followed by teams' tables", paged(crossCountry)},
        {"a page number and a footer", paged(footed)},
        {"a form feed before each page of any length", paged(fed)},
        {"page 1 indents its title differently", paged(indented)},
        {"page 1 prints no title", paged(lacking)},
        {"two pages", paged(twoPages)},
        {"two pages with their numbers", paged(twoNumbered)},
        {"a page number below the heading",
         paged(numbered(Number::LineBelow, evenPages(5, 50, 9)))},
        {"pages of a swim meet",
         [] {
             // Page headings over the events' tables, each page ending where an event
             // ends.
             Report meet = swimMeet();
             Report r;
             int k = 0;
             // Starts at the limit so that the first pass prints page 1's heading before any line
             // of the meet.
             std::size_t onPage = 60;
             for (std::size_t i = 0; i < meet.size(); ++i) {
                 const bool eventStarts = meet[i].text.rfind("Event ", 0) == 0;
                 // A page is closed when it holds 60 lines, or earlier if an event starts once it
                 // holds more than 48. An event too long for the room left is split across pages.
                 if (onPage >= 60 || (eventStarts && onPage > 48)) {
                     ++k;
                     const Report head =
                         keep({"Lakeside Otters Invitational      Page " + std::to_string(k),
                               "Results"});
                     r = r + (k == 1 ? head : go({head[0].text, head[1].text}));
                     // The two heading lines count towards the page, which leaves room for 58
                     // lines of the meet.
                     onPage = 2;
                 }
                 r.push_back(meet[i]);
                 ++onPage;
             }
             return r;
         }()},
    };
    for (const auto& c : cases) {
        expectRemoves(c.report, c.what);
    }
}

TEST(FindHeading, SaysWhereThePagesPrintIt) {
    Paged s;
    s.heading = {"  LAKESIDE 8K", "  Millbrook", "Place Name  Time"};
    s.first = FirstPage::Indented;
    s.footer = true;
    s.number = Number::LineAbove;
    s.bodies = {50, 50, 20};
    const Report r = paged(s);
    const auto found = FindHeading(LineList(join(r)));
    ASSERT_TRUE(found);
    // Page 2's block starts with page 1's footer, on line 55 (0-based 54).
    EXPECT_EQ(found->copies, (std::vector<std::size_t>{54, 110}));
    EXPECT_EQ(found->length, 6u);
    // A span is a start and a count of lines, and here the start is counted from the top of a
    // copy. The heading begins at offset 3, after the footer at 0, the blank at 1 and the page
    // number at 2.
    EXPECT_EQ(found->heading, (report::LineSpan{3, 3}));
    EXPECT_EQ(found->pageNumbers, std::vector<std::size_t>{2});
    EXPECT_EQ(found->footer, (report::LineSpan{0, 1}));
    ASSERT_TRUE(found->firstPage);
    EXPECT_EQ(*found->firstPage, (report::LineSpan{1, 3}));

    // What was found is held as positions, so it can be applied to a second list made from the
    // same text.
    const report::Removal removal = report::RemovalOf(LineList(join(r)), *found);
    using report::Reason;
    using Span = report::Removal::Span;
    // These spans are lines of the whole report: the copy's start plus the offset, as in 54 + 3 =
    // 57 for the first heading. The blank between footer and page number belongs to neither and is
    // given as PageBreak.
    EXPECT_EQ(removal.spans(), (std::vector<Span>{{{54, 1}, Reason::Footer},
                                                  {{55, 1}, Reason::PageBreak},
                                                  {{56, 1}, Reason::PageNumber},
                                                  {{57, 3}, Reason::Heading},
                                                  {{110, 1}, Reason::Footer},
                                                  {{111, 1}, Reason::PageBreak},
                                                  {{112, 1}, Reason::PageNumber},
                                                  {{113, 3}, Reason::Heading}}));
    EXPECT_EQ(removal.copies(), 2u);

    // An empty list and a single line without a line break must both come back as nothing found.
    EXPECT_FALSE(FindHeading(LineList()));
    EXPECT_FALSE(FindHeading(LineList("no break at the end")));
}

// Random paged reports lose exactly their planted furniture; random reports without a page
// heading, made of result-like sections, lose nothing.
TEST(FindHeading, FindsWhatWasPlantedInRandomReports) {
    std::mt19937 random(20261215);
    // Gives 0 to n - 1, and n must be above zero. Some draws happen only when an earlier condition
    // holds, so adding, dropping or moving one changes all the rounds after it.
    const auto pick = [&random](int n) {
        return static_cast<int>(random() % static_cast<unsigned>(n));
    };
    for (int round = 0; round < 300; ++round) {
        Paged s;
        const int pages = 1 + pick(7);
        s.number = static_cast<Number>(pick(5));
        s.formFeed = pick(5) == 0;
        // Two pages show no footer: page 1 prints none above its heading to compare with.
        s.footer = pages >= 3 && pick(3) == 0;
        s.first = static_cast<FirstPage>(pick(3));
        // With two pages, page 2's heading has only page 1's to be compared with, so page 1 must
        // print it alike. Dropping a title that ends with the page number would take page 1's
        // number away too.
        if (pages == 2 || (s.first == FirstPage::NoTitle && s.number == Number::EndOfTitle)) {
            s.first = FirstPage::Same;
        }
        // A heading of one to four lines below the title, some blank.
        s.heading = {"              RACE " + std::to_string(round) + " RESULTS"};
        for (int j = 0, n = pick(4); j < n; ++j) {
            s.heading.push_back(pick(4) == 0 ? "" : "Heading line " + std::to_string(j));
        }
        s.heading.push_back("Place  Name                  Age Town        Time");
        // The body is 5 to 64 rows and a page before the last falls short of it by at most 4, so
        // each page has at least one row.
        const int body = 5 + pick(60);
        for (int k = 0; k < pages; ++k) {
            // No page length: pages end where an event ends, or early.
            s.bodies.push_back(k + 1 == pages ? 1 + pick(body) : body - pick(5));
        }
        s.teams = pages >= 3 && pick(3) == 0 ? 2 + pick(8) : 0;

        // Without a page number or a form feed, the pages show only by page 1's two first
        // printed lines printed again.
        std::size_t opening = 0;
        // Counts the heading lines page 1 prints that are not blank, passing over the title when
        // page 1 lacks it. A title, a blank and the column line give 2, or 1 without the title,
        // which is too few to show pages by themselves.
        for (std::size_t j = s.first == FirstPage::NoTitle ? 1 : 0; j < s.heading.size(); ++j) {
            opening += s.heading[j].empty() ? 0 : 1;
        }
        const bool planted =
            pages >= 2 && (s.number != Number::None || s.formFeed || opening >= 2 || s.footer);
        Report r = paged(s);
        // The text still holds its pages, but nothing in it proves them, so the finder is expected
        // to leave it whole.
        if (!planted) {
            r = unpaged(r);
        }
        expectRemoves(r, "paged round " + std::to_string(round) + " pages " +
                             std::to_string(pages) + " number " + std::to_string(int(s.number)) +
                             " ff " + std::to_string(s.formFeed) + " footer " +
                             std::to_string(s.footer) + " first " + std::to_string(int(s.first)) +
                             " teams " + std::to_string(s.teams) + " planted " +
                             std::to_string(planted) + " head " + std::to_string(s.heading.size()));

        Report plain = keep({"            Kingsmere Open Meet", ""});
        // Three to fourteen sections of mixed kinds, none of them marked. The count n is drawn
        // once, in the loop's initialiser.
        for (int section = 0, n = 3 + pick(12); section < n; ++section) {
            switch (pick(6)) {
            case 0:
                plain = plain + swimEvent(section + 1, 2 + pick(40), pick(200));
                break;
            case 1:
                plain = plain + heat(section + 1, n, 8 + pick(20));
                break;
            case 2:
                plain = plain + teamTable(section, 10 + pick(30));
                break;
            case 3:
                plain = plain + resultRows(1 + pick(100), 120 + pick(50), section);
                break;
            case 4:
                // The places are fixed, so when two sections draw this case the same pair of rows
                // is printed again elsewhere in the report.
                plain = plain + resultRows(7, 7) + resultRows(30, 30);
                break;
            default:
                plain = plain +
                        keep({"Race " + std::to_string(section + 1) + " - " +
                              std::to_string(5 + pick(10)) + " km, " +
                              std::to_string(1 + pick(28)) + " May"}) +
                        resultRows(1, 30 + pick(40), section);
            }
        }
        expectRemoves(plain, "unpaged round " + std::to_string(round));
        // Stops at the first failing round, whose number and settings are in the message, instead
        // of repeating one cause up to 300 times.
        if (HasFailure()) {
            break;
        }
    }
}

namespace {

// Where a family prints its page number.
enum class NumberAt { TopLeft, EndOfTitle, Centred, FooterRight, FooterCentred };

// A family of paged reports: many pages of any length, numbered in one way.
struct Family {
    NumberAt at = NumberAt::TopLeft;
    std::string word = "Page"; // empty: "- N -", or "N/M" in a footer
    std::string of;            // "of", "di", "von": the count of pages follows
    bool restart = false;      // the count starts again with each event
    bool eventTitle = false;   // the heading ends with the event's title
    bool formFeed = false;
    bool indentedFirst = false;
};

std::string pageNumberLine(const Family& f, int n, int of) {
    // Without a word the form depends on the place: 3 of 12 prints as "3/12" in a centred footer
    // and as "- 3 -" elsewhere. With "Seite" and "von" it is "Seite 3 von 12".
    std::string text = f.word.empty() ? (f.at == NumberAt::FooterCentred
                                             ? std::to_string(n) + "/" + std::to_string(of)
                                             : "- " + std::to_string(n) + " -")
                                      : f.word + " " + std::to_string(n);
    if (!f.word.empty() && !f.of.empty()) {
        text += " " + f.of + " " + std::to_string(of);
    }
    switch (f.at) {
    case NumberAt::FooterRight:
        return rightAligned(text, 78);
    case NumberAt::Centred:
    case NumberAt::FooterCentred:
        // Centres in 78 columns, so "Page 7" gets 36 spaces before it. The subtraction is
        // unsigned, which means the text must not be longer than 78.
        return std::string((78 - text.size()) / 2, ' ') + text;
    default:
        return text;
    }
}

// Events of one to four pages each; pages of 2 to 45 rows.
Report familyReport(const Family& f, std::mt19937& random) {
    const auto pick = [&random](int n) {
        return static_cast<int>(random() % static_cast<unsigned>(n));
    };
    std::vector<int> eventPages;
    const bool footer = f.at == NumberAt::FooterRight || f.at == NumberAt::FooterCentred;
    // With two pages, a footer's page number shows no heading below it on page 2 to
    // compare page 1's with.
    const int total = (footer ? 3 : 2) + pick(130);
    // The last event is cut to the pages left, so the events add up to exactly total: with 6
    // pages, draws of 4 and 3 become 4 and 2.
    for (int pages = 0; pages < total;) {
        eventPages.push_back(std::min(1 + pick(4), total - pages));
        pages += eventPages.back();
    }
    Report r;
    int page = 0;
    int place = 1;
    for (std::size_t e = 0; e < eventPages.size(); ++e) {
        // The first page of a two-page event that follows a two-page event is numbered 1 of 2 when
        // the count restarts, and 3 of the whole total when it does not.
        const int of = f.restart ? eventPages[e] : total;
        for (int k = 1; k <= eventPages[e]; ++k) {
            ++page;
            const bool later = page > 1;
            const int n = f.restart ? k : page;
            std::string title = "              KESTREL VALLEY INVITATIONAL";
            if (page == 1 && f.indentedFirst) {
                title.insert(0, "    ");
            }
            if (f.at == NumberAt::EndOfTitle) {
                // The title is padded to 52 columns before the number is set in the next 20, so
                // page 1's extra indent does not move the number.
                title = padded(title, 52) + rightAligned(pageNumberLine(f, n, of), 20);
            }
            Report head;
            if (f.at == NumberAt::TopLeft || f.at == NumberAt::Centred) {
                head.push_back({pageNumberLine(f, n, of), later});
            }
            head.push_back({title, later});
            head.push_back({"      Brindle Park - Saturday 14/03/26", later});
            // Blank lines that end the page's furniture stay with the rows.
            head.push_back({"", later && !f.eventTitle});
            if (f.eventTitle) {
                // The event's line stays on each page, even where it only says that the event
                // continues.
                head.push_back({"Event " + std::to_string(e + 1) + "  Girls " +
                                    std::to_string(100 * (1 + static_cast<int>(e) % 4)) +
                                    " Meter Dash" + (k > 1 ? " (Continued)" : ""),
                                false});
            }
            // Below an event's title the column lines count as the event's own and stay with it;
            // without one they are part of the page's furniture and go from later pages.
            head = head + Report{{"Place  Name                  Age Town        Time",
                                  later && !f.eventTitle},
                                 {"=====  ===================== === =========== ======",
                                  later && !f.eventTitle}};
            if (f.formFeed) {
                head.front().text.insert(0, "\f");
            }
            // A footer closer to the top than that reads as page 1's own page number.
            const int rows = footer && page == 1 ? 10 + pick(36) : 2 + pick(44);
            r = r + head + resultRows(place, place + rows - 1);
            place += rows;
            // This number line is marked on each page, page 1 and the last included, unlike the
            // footer of paged(), which stays after the last page.
            if (footer) {
                r.push_back({pageNumberLine(f, n, of), true});
            }
        }
    }
    return r;
}

// Reports without a page heading: sections under a counting label and their own column
// line, 45 to 60 rows apart.
Report countedSections(const std::string& label, bool ofTotal, bool opensWithLabel) {
    Report r = opensWithLabel ? Report{} : keep({"        Ashcombe Spring Meet", ""});
    for (int k = 1; k <= 9; ++k) {
        r = r +
            keep({label + " " + std::to_string(k + 100 * (label == "Bib")) +
                      (ofTotal ? " of 9" : ""),
                  "Place  Name                  Age Town        Time"}) +
            resultRows(1, 43 + k * 5 % 16, k);
    }
    return r;
}

} // namespace

// Families of paged reports, numbered in every way and language, on pages of any length:
// exactly their later pages' furniture goes, the event's own lines staying.
TEST(FindHeading, FindsTheFurnitureOfEveryFamilyOfPagedReports) {
    std::mt19937 random(20261216);
    const auto pick = [&random](int n) {
        return static_cast<int>(random() % static_cast<unsigned>(n));
    };
    const std::vector<std::pair<std::string, std::string>> words = {
        {"Page", "of"}, {"Pagina", "di"}, {"Seite", "von"}, {"Pg.", "of"},
        {"Sida", "av"}, {"Strona", "z"},  {"PAGE", ""},     {"", ""}};
    for (int round = 0; round < 60; ++round) {
        Family f;
        f.at = static_cast<NumberAt>(pick(5));
        const auto& [word, of] = words[static_cast<std::size_t>(pick(8))];
        f.word = word;
        f.of = pick(2) == 0 ? of : "";
        // The count restarts only where the total is printed too, so each event then shows its own
        // number of pages beside it.
        f.restart = !f.of.empty() && pick(2) == 0;
        f.eventTitle = pick(3) == 0;
        f.formFeed = pick(5) == 0;
        f.indentedFirst = pick(3) == 0;
        if (f.word.empty()) {
            // Replaces the place drawn above, since the forms without a word are used only
            // centred, at the head or at the foot.
            f.at = pick(2) == 0 ? NumberAt::Centred : NumberAt::FooterCentred;
        }
        expectRemoves(familyReport(f, random),
                      "family round " + std::to_string(round) + " at " +
                          std::to_string(static_cast<int>(f.at)) + " word '" + f.word + "' of '" +
                          f.of + "' restart " + std::to_string(f.restart) + " event " +
                          std::to_string(f.eventTitle) + " ff " + std::to_string(f.formFeed));
        if (HasFailure()) {
            break;
        }
    }
}

// Pages without a page number or form feed show only by the report's opening lines printed
// again, at any spacing; without any evidence of pages, nothing goes, however alike the
// sections look; a run alike past a page's furniture is the report printed twice.
TEST(FindHeading, GoesByTheEvidenceOfPagesOnly) {
    std::mt19937 random(20261217);
    Report opened;
    for (int page = 0, place = 1; page < 26; ++page) {
        const bool later = page > 0;
        // Pages of 57 to 396 rows, so no page length can be made out. The event line under the two
        // opening lines changes from page to page and stays.
        const int rows = 57 + static_cast<int>(random() % 340u);
        opened =
            opened +
            Report{{"             Harlow Fen Indoor Open", later},
                   {"               Sunday 2 February 2026", later},
                   {"              Last Completed Event: " + std::to_string(page + 3), false}} +
            resultRows(place, place + rows - 1);
        place += rows;
    }
    expectRemoves(opened, "an opening block printed again at varying spacing");

    Family numbered;
    numbered.of = "of";
    const Report once = familyReport(numbered, random);
    Report twice = once;
    // In the second printing page 1 is a later page as well, but its lines were left unmarked, so
    // they are picked out by their text. Blank lines can be marked outright because this family
    // has no event titles and its only blanks are in the headings.
    for (Line l : once) {
        l.goes = l.goes || l.text.rfind("Page", 0) == 0 ||
                 l.text.find("KESTREL") != std::string::npos ||
                 l.text.find("Brindle") != std::string::npos || l.text.rfind("Place", 0) == 0 ||
                 l.text.rfind("=====", 0) == 0 || l.text.empty();
        twice.push_back(l);
    }
    expectRemoves(twice, "a paged report printed twice");

    // Printed twice, its opening lines return after 74 lines just as a page heading would, but the
    // rows below them are the same again too, so it must not be taken for pages.
    const Report unpagedOnce = keep({"        Ashcombe 5K", "        Millbrook, 3 May 2026", "",
                                     "Place  Name                  Age Town        Time"}) +
                               resultRows(1, 70);
    // Each case has one trait of a paged report, such as a counting label, a total, a repeated run
    // or the word Page with a number inside a row, and none of them may be enough.
    const struct {
        const char* what;
        Report report;
    } cases[] = {
        {"heats", countedSections("Heat", false, false)},
        {"one runner's laps under each bib", countedSections("Bib", false, true)},
        {"sections counted of their number", countedSections("Section", true, false)},
        {"races", countedSections("Race", false, true)},
        {"laps", countedSections("Lap", false, false)},
        {"a report printed twice", unpagedOnce + unpagedOnce},
        {"a run of rows printed twice", keep({"        Ashcombe 5K", ""}) + resultRows(1, 90) +
                                            resultRows(20, 60) + resultRows(91, 200)},
        {"a page number counting in a runner's name",
         keep({"        Ashcombe 5K", ""}) + resultRows(1, 40) +
             keep({"   41  Hannah Page 26  Millbrook  31:02"}) + resultRows(42, 90) +
             keep({"   91  Hannah Page 26  Millbrook  31:02"}) + resultRows(92, 140)},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(FindHeading(LineList(join(c.report)))) << c.what;
    }
}
