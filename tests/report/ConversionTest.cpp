// The one conversion both front ends drive: which heading makes the page (the marked one,
// or the finder's while the mark reads as the found one was shown), the page's title and
// where page 1 prints its heading, and the same page and title whether the report was
// loaded or is read where it lies.

#include "report/Conversion.h"
#include "support/PageModel.h"
#include "support/TempDir.h"
#include "system/SafeSave.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

using report::Conversion;
using report::LineList;
using report::LineSpan;

namespace {

// A report of four pages, each opening with its page number and the heading; page 1
// prints its title indented otherwise, so that only the finder knows where page 1's heading
// stands. `kept` is the report less the later pages' furniture.
struct Paged {
    std::string full;
    std::string kept;
};

Paged paged() {
    Paged r;
    const auto add = [&r](const std::string& line, bool goes) {
        r.full += line + "\r\n";
        if (!goes) {
            r.kept += line + "\r\n";
        }
    };
    for (int p = 1; p <= 4; ++p) {
        add("- " + std::to_string(p) + " -", p > 1);
        add("", p > 1);
        add(p == 1 ? "  HARBOR LIGHTS 10K" : "   HARBOR LIGHTS 10K", p > 1);
        add("Place Name            Time", p > 1);
        for (int row = 1; row <= 30; ++row) {
            add(std::to_string(p * 100 + row) + "   Runner Number " + std::to_string(row) + "   " +
                    std::to_string(1000 + row),
                false);
        }
    }
    return r;
}

std::string pageOf(Conversion& c) {
    TempDir dir;
    sys::writeFileAtomically(dir.file("page.html"),
                             [&c](sys::BlockWriter& out) { c.writePage(out); });
    return readFile(dir.file("page.html"));
}

// What the window's header area shows after Find Headers: page 2's copy of what went.
const std::string kPage2Block =
    "- 2 -\r\n\r\n   HARBOR LIGHTS 10K\r\nPlace Name            Time\r\n";

} // namespace

TEST(Conversion, TheFoundHeadingMakesThePageWhileTheMarkReadsAsItWasShown) {
    const Paged report = paged();
    const struct {
        const char* name;
        std::function<void(Conversion&)> after; // what happens once the furniture went
        std::string title;
        std::optional<LineSpan> firstHeading;
    } cases[] = {
        {"nothing marked (rpt2html --auto-header)", [](Conversion&) {}, "HARBOR LIGHTS 10K",
         LineSpan{2, 2}},
        {"marked as shown (Save As after Find Headers)",
         [](Conversion& c) { c.markHeading(kPage2Block); }, "HARBOR LIGHTS 10K", LineSpan{2, 2}},
        {"another heading marked",
         [](Conversion& c) { c.markHeading("Place Name            Time\r\n"); },
         "Place Name            Time", LineSpan{3, 1}},
        {"the found heading forgotten (Undo)",
         [](Conversion& c) {
             c.forgetFoundHeading();
             c.markHeading(kPage2Block);
         },
         "- 2 -", std::nullopt},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        Conversion c{LineList(report.full)};
        const std::optional<Conversion::Found> found = c.findHeading();
        ASSERT_TRUE(found);
        EXPECT_EQ(found->furniture.copies.size(), 3u);
        const report::Removed taken = c.removeKeeping(found->removal);
        EXPECT_EQ(Conversion::takenFromPage2(found->furniture, taken), kPage2Block);
        c.showsFoundAs(kPage2Block);
        EXPECT_EQ(c.report().text(), report.kept);
        t.after(c);
        c.setFrame(&report::PageTemplate::modern());
        // Compared whole, but not printed whole.
        EXPECT_TRUE(pageOf(c) == framedPage(report::PageTemplate::modern(), LineList(report.kept),
                                            t.title, t.firstHeading));
        EXPECT_EQ(c.title(), t.title);
    }
}

TEST(Conversion, PuttingBackWhatWentGivesTheReportAndItsPageAsOpened) {
    const Paged report = paged();
    Conversion c{LineList(report.full)};
    c.markHeading("   HARBOR LIGHTS 10K\r\n");
    const report::Removal copies = c.copiesOfMarked(report::Runs::Once);
    EXPECT_EQ(copies.copies(), 3u);
    const report::Removed marked = c.removeKeeping(copies);
    const std::optional<Conversion::Found> found = c.findHeading();
    ASSERT_TRUE(found);
    const report::Removed furniture = c.removeKeeping(found->removal);
    c.putBack(furniture);
    c.forgetFoundHeading();
    c.putBack(marked);
    EXPECT_EQ(c.report().text(), report.full);
    EXPECT_TRUE(pageOf(c) == classicPage(LineList(report.full)));
    // The heading marked names the page again, as it stands in the report.
    EXPECT_EQ(c.title(), "HARBOR LIGHTS 10K");
}

// A title given wins; else a framed page takes the marked heading's first line in the
// heading's own letters, which a Windows-1252 report cannot hold, while the copies are
// looked for in the report's; without a heading, the report's first line that stays.
TEST(Conversion, ThePagesTitle) {
    const std::string report = "\r\n  CAF\xC9 DU PORT 5K\r\nPlace Name\r\n1 Ada\r\n";
    const std::string ownLetters = "CAF\xC3\x89 \xC5\x81\xC3\x93"
                                   "D\xC5\xB9 5K\r\n"; // CAFÉ ŁÓDŹ 5K
    const struct {
        const char* name;
        std::optional<std::string> given;
        std::optional<std::string> heading; // UTF-8
        bool framed;
        std::string title;
    } cases[] = {
        {"nothing given", std::nullopt, std::nullopt, false, "CAF\xC3\x89 DU PORT 5K"},
        {"given", "Results", ownLetters, true, "Results"},
        {"framed, heading in its own letters", std::nullopt, ownLetters, true,
         "CAF\xC3\x89 \xC5\x81\xC3\x93"
         "D\xC5\xB9 5K"},
        {"framed, blank heading", std::nullopt, "  \r\n", true, "CAF\xC3\x89 DU PORT 5K"},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        Conversion c{LineList(report)};
        if (t.heading) {
            c.markHeading(*t.heading, report::Encoding::Utf8);
        }
        c.setTitle(t.given);
        c.setFrame(t.framed ? &report::PageTemplate::modern() : nullptr);
        EXPECT_EQ(c.title(), t.title);
    }
    // The marked heading is looked for in the report's own bytes.
    std::string twice = report;
    while (LineList(twice).count() < report::kFirstCandidateLine) {
        twice += "\r\n";
    }
    Conversion c{LineList(twice + report)};
    c.markHeading("  CAF\xC3\x89 DU PORT 5K\r\n", report::Encoding::Utf8);
    EXPECT_EQ(c.copiesOfMarked(report::Runs::Once).copies(), 1u);
}

// rpt2html's classic page of a report file is made as the file is read: the same calls
// make the same page and title as for the report loaded.
TEST(Conversion, AReportReadWhereItLiesMakesTheLoadedReportsPage) {
    const Paged report = paged();
    const struct {
        const char* name;
        std::function<void(Conversion&)> steps; // none: the plain page, never indexed
    } cases[] = {
        {"plain", {}},
        {"marked heading's copies",
         [](Conversion& c) {
             c.markHeading("Place Name            Time\r\n");
             c.remove(c.copiesOfMarked(report::Runs::UntilNoneLeft));
         }},
        {"the finder's furniture",
         [](Conversion& c) {
             auto found = c.findHeading();
             ASSERT_TRUE(found);
             c.remove(std::move(found->removal));
         }},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        TempDir dir;
        const std::string path = dir.write("report.rpt", report.full);
        Conversion loaded{LineList(report.full)};
        auto stream =
            report::ReportStream::open(path, LineList::kDefaultCapacity, report::Reading::Guess);
        ASSERT_TRUE(stream);
        if (t.steps) {
            ASSERT_TRUE(stream->index());
        }
        Conversion streamed(*stream);
        if (t.steps) {
            t.steps(loaded);
            t.steps(streamed);
        }
        const std::string page = pageOf(loaded);
        EXPECT_TRUE(pageOf(streamed) == page);
        EXPECT_EQ(streamed.title(), loaded.title());
        EXPECT_TRUE(page == classicPage(loaded.report()));
    }
}
