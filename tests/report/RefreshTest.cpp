// The reload script a live page carries, where a frame takes it, and the "Updated" line
// that tells a reader how fresh a live page and each page of the index are.

#include "report/Refresh.h"
#include "report/LineList.h"
#include "report/Page.h"
#include "support/PageModel.h"
#include "system/Errors.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// The report's own text holds a body end tag, which the page shows escaped, so the search for the
// frame's end tag must not be misled by the report.
std::string pageIn(const report::PageTemplate& frame) {
    return framedPage(frame, report::LineList(std::string("row & </body>\r\n")), "T");
}

// 16 December 2026, 09:05:07, an hour east of UTC.
constexpr sys::LocalTime kWritten{2026, 12, 16, 9, 5, 7, 60};

// Writes a page titled T, joining the pieces in the order the callback gets them. The reload
// script comes from live(), which the caller applies to the frame; updated only supplies the
// moment, and nullopt leaves the line out.
std::string livePage(const report::PageTemplate& frame,
                     std::optional<sys::LocalTime> updated = kWritten) {
    std::string page;
    frame.write(
        report::LineList(std::string("row\r\n")), "T", std::nullopt,
        [&page](std::string_view bytes) { page += bytes; }, "en", updated);
    return page;
}

// The search moves on by one character, so overlapping matches count too: aa is found twice in
// aaa.
std::size_t count(const std::string& text, std::string_view what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

} // namespace

TEST(Refresh, TheScriptGoesJustBeforeTheFramesLastBodyEndOrElseAtItsEnd) {
    const struct {
        const char* frame;
        const char* page; // S: where the script goes
    } cases[] = {
        {"<body>{{report}}</body></html>", "<body>row &amp; &lt;/body&gt;\r\nS</body></html>"},
        {"<BODY>{{report}}</Body >\n", "<BODY>row &amp; &lt;/body&gt;\r\nS</Body >\n"},
        {"</body>{{report}}</body>x", "</body>row &amp; &lt;/body&gt;\r\nS</body>x"},
        {"<pre>{{report}}</pre>", "<pre>row &amp; &lt;/body&gt;\r\n</pre>S"},
        // Only where the parser sees the end tag: not in a value, a comment or a script.
        {"<p title=\"</body>\">{{report}}</body><!-- </body> -->",
         "<p title=\"</body>\">row &amp; &lt;/body&gt;\r\nS</body><!-- </body> -->"},
        {"<body>{{report}}<script>\"</body>\"</script>",
         "<body>row &amp; &lt;/body&gt;\r\n<script>\"</body>\"</script>S"},
        {"<textarea></body></textarea>{{report}}<p class='</body>'>",
         "<textarea></body></textarea>row &amp; &lt;/body&gt;\r\n<p class='</body>'>S"},
    };
    for (const auto& c : cases) {
        const auto frame = report::PageTemplate::parse(c.frame, "f.html");
        std::string expected = c.page;
        // Each expected page has a single capital S, so the one found is the placeholder. Its
        // position is kept because the check on the untouched frame takes the same character out
        // of the table's text.
        const std::size_t at = expected.rfind('S');
        expected.replace(at, 1, "<script>x</script>");
        EXPECT_EQ(pageIn(frame.withBeforeBodyEnd("<script>x</script>")), expected) << c.frame;
        // The frame itself stays as it was.
        EXPECT_EQ(pageIn(frame), std::string(c.page).erase(at, 1));
    }
}

TEST(Refresh, TheScriptReloadsAfterTheGivenSecondsAndKeepsTheAddress) {
    const std::string script = report::RefreshScript(45);
    EXPECT_EQ(script.rfind("<script>", 0), 0u);
    // The script counts in milliseconds, so 45 seconds must appear as 45000.
    EXPECT_NE(script.find("every = 45000"), std::string::npos) << script;
    EXPECT_NE(script.find("location.reload()"), std::string::npos);
    EXPECT_EQ(script.substr(script.size() - 11), "</script>\r\n");
    // Modern pages are UTF-8, classic ones Windows-1252: the script must be ASCII.
    for (const char c : script) {
        EXPECT_LT(static_cast<unsigned char>(c), 0x80u);
    }
}

TEST(Updated, TellsTheMomentAsTheTimingComputersClockShowsIt) {
    const struct {
        // The last number is the offset from UTC in minutes, and its sign covers hours and minutes
        // together: -210 is written -03:30 and 345 is +05:45. Seconds stay in the ISO form but are
        // dropped, not rounded, in the shown one: 23:59:59 shows as 23:59.
        sys::LocalTime moment;
        const char* iso;
        const char* shown;
    } cases[] = {
        {kWritten, "2026-12-16T09:05:07+01:00", "2026-12-16 09:05"},
        {{2027, 1, 2, 23, 59, 59, 0}, "2027-01-02T23:59:59+00:00", "2027-01-02 23:59"},
        // West of UTC, and by half hours.
        {{2026, 7, 4, 14, 32, 0, -210}, "2026-07-04T14:32:00-03:30", "2026-07-04 14:32"},
        {{2026, 7, 4, 0, 0, 0, 345}, "2026-07-04T00:00:00+05:45", "2026-07-04 00:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(report::isoTime(c.moment), c.iso);
        EXPECT_EQ(report::dateAndTime(c.moment), c.shown);
    }
    // The line shows the time alone; the date and the offset are kept in the datetime attribute.
    EXPECT_EQ(report::UpdatedLine(kWritten),
              "<p id=\"updated\" class=\"updated\">Updated <time "
              "datetime=\"2026-12-16T09:05:07+01:00\">09:05</time></p>\r\n");
}

TEST(Updated, ALiveModernPageShowsItBelowItsTitleAndAboveTheFindAndTheReport) {
    const auto& modern = report::PageTemplate::modern();
    const std::string page = livePage(modern.live(30));
    const std::size_t title = page.find("<h1>T</h1>\r\n");
    const std::size_t updated = page.find(report::UpdatedLine(kWritten));
    ASSERT_NE(updated, std::string::npos) << page;
    // The line must follow the heading at once, so its position is the heading's plus the 12
    // characters of the heading and its line break.
    EXPECT_EQ(updated, title + std::string("<h1>T</h1>\r\n").size());
    EXPECT_LT(updated, page.find("<div class=\"find\""));
    // Once in the whole page, script included: a line placed by the frame must not come a second
    // time with the script.
    EXPECT_EQ(count(page, "Updated"), 1u);
    EXPECT_NE(page.find(report::RefreshScript(30) + "</body>"), std::string::npos);
    // Not live: the page as it was, nothing where the line would go.
    const std::string still = livePage(modern, std::nullopt);
    EXPECT_EQ(still.find("Updated"), std::string::npos);
    EXPECT_NE(still.find("<h1>T</h1>\r\n<div class=\"find\""), std::string::npos);
}

TEST(Updated, AFramePlacesItWhereItSaysOrElseTheScriptPutsItAboveTheReport) {
    // Where the frame places {{updated}}, the line goes there and only the script is added.
    const auto placed = report::PageTemplate::parse(
        "<body><header>{{updated}}</header><pre>{{report}}</pre></body>", "f.html");
    EXPECT_EQ(livePage(placed.live(5)), "<body><header>" + report::UpdatedLine(kWritten) +
                                            "</header><pre>row\r\n</pre>" +
                                            report::RefreshScript(5) + "</body>");
    // With no moment the placeholder vanishes and leaves the header empty, so the same frame
    // serves a page that is not live.
    EXPECT_EQ(livePage(placed, std::nullopt), "<body><header></header><pre>row\r\n</pre></body>");
    // Elsewhere the line comes with the script, marked for the script to move above the
    // report's block.
    const auto unplaced = report::PageTemplate::parse("<pre>{{report}}</pre></body>x", "f.html");
    // The line comes before the script, so the element is already in the document when the script
    // runs.
    EXPECT_EQ(livePage(unplaced.live(5)), "<pre>row\r\n</pre>" +
                                              report::UpdatedLine(kWritten, " data-above=\"\"") +
                                              report::RefreshScript(5) + "</body>x");
    // Ties the two halves together: the script has to name the attribute that the line carries, or
    // it could not find the line to move.
    EXPECT_NE(report::RefreshScript(5).find("data-above"), std::string::npos);

    // It is markup: refused where the frame's text is not.
    for (const char* frame :
         {"<p title=\"{{updated}}\">{{report}}", "<p {{updated}}>{{report}}",
          "<script>{{updated}}</script>{{report}}", "<style>{{updated}}</style>{{report}}"}) {
        // Reaching ADD_FAILURE means that parse took a frame it must refuse: the four have the
        // placeholder in an attribute value, inside a tag, in a script and in a style. Each frame
        // is a single line, hence the 1 in the message, and only the start of the message is
        // compared.
        try {
            report::PageTemplate::parse(frame, "f.html");
            ADD_FAILURE() << frame;
        } catch (const sys::ReportError& e) {
            EXPECT_EQ(std::string(e.what()).rfind("f.html:1: {{updated}} stands only in the page "
                                                  "frame's text",
                                                  0),
                      0u)
                << e.what();
        }
    }
}

TEST(Updated, TheIndexTellsWhenEachPageWasWrittenAndALiveOneReloads) {
    // Two pages share a title, so in the visible text only their moments tell them apart; the
    // third has no moment and must get no span at all.
    const std::vector<report::IndexEntry> pages{
        {"week12.html", "WEEK 12", sys::LocalTime{2025, 6, 1, 10, 0, 0, 60}},
        {"week12b.html", "WEEK 12", kWritten},
        {"x.html", "X", std::nullopt},
    };
    const std::string index = report::IndexPage(pages);
    EXPECT_NE(
        index.find("<li><a href=\"week12.html\">WEEK 12</a><span class=\"updated\">Updated "
                   "<time datetime=\"2025-06-01T10:00:00+01:00\">2025-06-01 "
                   "10:00</time></span></li>\r\n<li><a href=\"week12b.html\">WEEK 12</a><span "
                   "class=\"updated\">Updated <time datetime=\"2026-12-16T09:05:07+01:00\">"
                   "2026-12-16 09:05</time></span></li>\r\n<li><a href=\"x.html\">X</a></li>"),
        std::string::npos)
        << index;
    EXPECT_EQ(index.find("<script>"), std::string::npos);
    // The third argument is the reload interval in seconds; the call without it gives an index
    // that carries no script.
    const std::string live = report::IndexPage(pages, "en", 20);
    EXPECT_NE(live.find(report::RefreshScript(20) + "</body>"), std::string::npos) << live;
    // The live index up to its script equals the plain one up to the body end tag, and the
    // previous check finds that tag right after the script, so nothing but the script was added to
    // the body.
    EXPECT_EQ(live.substr(0, live.find("<script>")), index.substr(0, index.find("</body>")));
}
