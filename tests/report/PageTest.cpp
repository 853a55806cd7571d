#include "report/Page.h"
#include "report/Errors.h"
#include "report/LineList.h"
#include "support/TempDir.h"
#include "support/Text.h"

#include <gtest/gtest.h>

using report::DefaultPageName;
using report::LineList;
using report::WrapPage;

namespace {

const std::string kOpening =
    "<!doctype html public \"-//w3c//dtd html 4.0 transitional//en\">\r\n"
    "<html>\r\n"
    "<head>\r\n"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">\r\n"
    "<meta http-equiv=\"content-type\" content=\"text/html; charset=ISO-8859-1\">\r\n"
    "<meta name=\"GENERATOR\" content=\"Mozilla/4.7 [en] (Win98; I) [Netscape]\">\r\n"
    "<title>Corvane Race Results</title>\r\n"
    "</head>\r\n"
    "<body>\r\n"
    "<tt><font size=+1></font></tt>&nbsp;\r\n"
    "<table WIDTH=\"300\" >\r\n"
    "<tr>\r\n"
    "<td VALIGN=TOP NOWRAP WIDTH=\"850\"><tt><font size=+1>\r\n"
    "<PRE><small>\r\n";
const std::vector<std::string> kClosing = {"</small></PRE>",
                                           "</font></tt></td>",
                                           "</tr>",
                                           "</table>",
                                           "<tt><font size=-1></font></tt>",
                                           "</body>",
                                           "</html>"};

std::string closingEachFollowedByBreak() {
    return joinLines(kClosing);
}

std::string closingEachPrecededByBreak() {
    std::string s;
    for (const auto& l : kClosing) {
        s += "\r\n" + l;
    }
    return s;
}

std::string savedPage(const std::string& reportText) {
    LineList page(reportText);
    WrapPage(page);
    TempDir dir;
    page.saveToFile(dir.file("p.html"));
    return readFile(dir.file("p.html"));
}

} // namespace

TEST(WrapPage, FramesTheReportByteForByte) {
    struct Case {
        std::string report;
        std::string page;
    };
    const std::vector<Case> cases = {
        {"", kOpening + closingEachFollowedByBreak()},
        {"A", kOpening + "A" + closingEachPrecededByBreak()},
        {"A\r\nB\r\n", kOpening + "A\r\nB\r\n" + closingEachFollowedByBreak()},
        {"\r\n", kOpening + "\r\n" + closingEachFollowedByBreak()},
        {"\tcol\f  trailing  ", kOpening + "\tcol\f  trailing  " + closingEachPrecededByBreak()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(savedPage(c.report), c.page) << testing::PrintToString(c.report);
    }
    LineList empty;
    WrapPage(empty);
    EXPECT_EQ(empty.count(), 21u);
}

TEST(WrapPage, GivesTheSameTextAsInsertingAndAppendingTheFrame) {
    for (const std::string report : {"", "A", "A\r\n", "A\r\nB", "\r\n\r\n"}) {
        LineList byHand(report);
        for (std::size_t j = 0; j < report::kPageOpening.size(); ++j) {
            byHand.insert(j, report::kPageOpening[j]);
        }
        for (const auto line : report::kPageClosing) {
            byHand.append(line);
        }
        LineList wrapped(report);
        WrapPage(wrapped);
        EXPECT_EQ(wrapped.text(), byHand.text()) << testing::PrintToString(report);
    }
}

TEST(WrapPage, EscapesMarkupInTheReportOnly) {
    LineList page("<b>Bob & \"Ann\"</b> &copy; > 5'\r\n");
    WrapPage(page);
    const std::string body = "&lt;b&gt;Bob &amp; \"Ann\"&lt;/b&gt; &amp;copy; &gt; 5'\r\n";
    EXPECT_EQ(page.text(), kOpening + body + closingEachFollowedByBreak());
}

TEST(WrapPage, AUtf8ReportsLettersBecomeCharacterReferences) {
    struct Case {
        std::string report;
        report::Encoding encoding;
        std::string body;
    };
    const std::vector<Case> cases = {
        {"Montr\xC3\xA9"
         "al & <Z\xC3\xBCrich>",
         report::Encoding::Utf8, "Montr&#233;al &amp; &lt;Z&#252;rich&gt;"},
        {"\xE2\x82\xAC 5 \xF0\x9D\x84\x9E \xEF\xBB\xBF\xC2\xA0", report::Encoding::Utf8,
         "&#8364; 5 &#119070; &#65279;&#160;"},
        // Bytes that are not UTF-8 (a report read as UTF-8 on request) show as U+FFFD.
        {"O\x92"
         "Brien \xC3",
         report::Encoding::Utf8, "O&#65533;Brien &#65533;"},
        {"\xE2\x82"
         "x",
         report::Encoding::Utf8, "&#65533;&#65533;x"},
        // A Windows-1252 report's bytes go in as they are.
        {"Montr\xC3\xA9"
         "al O\x92"
         "Brien &",
         report::Encoding::Windows1252,
         "Montr\xC3\xA9"
         "al O\x92"
         "Brien &amp;"},
    };
    for (const auto& c : cases) {
        LineList page(c.report + "\r\n", c.encoding);
        WrapPage(page);
        EXPECT_EQ(page.text(), kOpening + c.body + "\r\n" + closingEachFollowedByBreak())
            << testing::PrintToString(c.report);
        EXPECT_EQ(report::escapeHtml(c.report, c.encoding), c.body);
    }
    LineList noBreak("\xC3\xA9", report::Encoding::Utf8);
    WrapPage(noBreak);
    EXPECT_EQ(noBreak.text(), kOpening + "&#233;" + closingEachPrecededByBreak());
}

TEST(WrapPage, WrappingTwicePutsTwoFrames) {
    LineList page("A\r\n");
    WrapPage(page);
    WrapPage(page);
    EXPECT_EQ(page.count(), 1u + 2 * 21);
    EXPECT_EQ(page.line(14),
              "&lt;!doctype html public \"-//w3c//dtd html 4.0 transitional//en\"&gt;");
}

TEST(PageTemplate, FillsItsPlacesAndWritesTheRestAsItStands) {
    const auto frame = report::PageTemplate::parse(
        "<t a=\"{{title}}\">{{ title }}</t>\n{{charset}}\r\n{{report}}{{report}}{x}{", "f");
    struct Case {
        std::string report;
        report::Encoding encoding;
        std::string title;
        std::string page;
    };
    const std::vector<Case> cases = {
        {"a < b & c\r\n", report::Encoding::Windows1252, "T",
         "<t a=\"T\">T</t>\nutf-8\r\na &lt; b &amp; c\r\na &lt; b &amp; c\r\n{x}{"},
        // A Windows-1252 report's letters are written as UTF-8.
        {"Ren\xE9 O\x92", report::Encoding::Windows1252, "\"Q\" & <R>",
         "<t a=\"&quot;Q&quot; &amp; &lt;R&gt;\">&quot;Q&quot; &amp; &lt;R&gt;</t>\nutf-8\r\n"
         "Ren\xC3\xA9 O\xE2\x80\x99Ren\xC3\xA9 O\xE2\x80\x99{x}{"},
        // A UTF-8 report's stay; a byte that is not UTF-8 becomes U+FFFD.
        {"Z\xC3\xBCrich \xFF", report::Encoding::Utf8, "",
         "<t a=\"\"></t>\nutf-8\r\nZ\xC3\xBCrich \xEF\xBF\xBDZ\xC3\xBCrich \xEF\xBF\xBD{x}{"},
    };
    for (const auto& c : cases) {
        LineList page(c.report, c.encoding);
        WrapPage(page, frame, c.title);
        EXPECT_EQ(page.text(), c.page) << c.report;
        EXPECT_EQ(page.encoding(), report::Encoding::Utf8);
    }
}

TEST(PageTemplate, AFaultyFrameNamesItsFileAndLine) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"<html>\n<title>{{titel}}</title>\n{{report}}",
         "f.html:2: unknown place {{titel}} in the page frame (known: {{title}}, {{report}}, "
         "{{charset}})"},
        {"{{report}}\n\nx {{ \n}}", "f.html:3: a {{ without }} on its line in the page frame"},
        {"{{report}} {{}}", "f.html:1: unknown place {{}} in the page frame (known: {{title}}, "
                            "{{report}}, {{charset}})"},
        {"<html>\n{{title}}\n</html>\n",
         "f.html:4: the page frame ends without a {{report}} place"},
        {"", "f.html:1: the page frame ends without a {{report}} place"},
    };
    for (const auto& [text, message] : cases) {
        try {
            report::PageTemplate::parse(text, "f.html");
            ADD_FAILURE() << "no error: " << text;
        } catch (const report::ReportError& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
    TempDir dir;
    EXPECT_THROW(report::PageTemplate::fromFile(dir.file("missing.html")), report::EFOpenError);
    const auto frame = report::PageTemplate::fromFile(dir.write("f.html", "[{{report}}]"));
    EXPECT_EQ(frame.fill(LineList("x"), ""), "[x]");
}

TEST(PageTemplate, TheModernPageIsHtml5InUtf8WithItsOwnTitle) {
    LineList rep("\r\n  HARBOUR 5K  \r\nPlace <Name>\r\n", report::Encoding::Windows1252);
    const std::string title = report::PageTitle(LineList(), rep);
    EXPECT_EQ(title, "HARBOUR 5K");
    WrapPage(rep, report::PageTemplate::modern(), title);
    const std::string& page = rep.text();
    EXPECT_EQ(page.rfind("<!DOCTYPE html>\r\n", 0), 0u);
    EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
    EXPECT_EQ(page.find("charset", page.find("charset") + 1), std::string::npos);
    EXPECT_NE(page.find("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"),
              std::string::npos);
    EXPECT_NE(page.find("<title>HARBOUR 5K</title>"), std::string::npos);
    // The parser drops the break right after <pre>, not the report's blank first line.
    EXPECT_NE(page.find("<pre>\r\n\r\n  HARBOUR 5K  \r\nPlace &lt;Name&gt;\r\n</pre>"),
              std::string::npos);
    EXPECT_EQ(page.find("<font"), std::string::npos);
}

TEST(PageTitle, IsTheHeadingsFirstLineThatIsNotBlank) {
    struct Case {
        std::string heading;
        std::string report;
        report::Encoding encoding;
        std::string title;
    };
    const std::vector<Case> cases = {
        {" \t\r\n\f  CLIFFTOP 5K \t\r\nPlace", "Report title\r\n", report::Encoding::Windows1252,
         "CLIFFTOP 5K"},
        {"", "\r\n   Report title  \r\nx", report::Encoding::Windows1252, "Report title"},
        {" \r\n", "\r\nCR\xCATES", report::Encoding::Windows1252, "CR\xC3\x8ATES"},
        {"CR\xC3\x8ATES", "", report::Encoding::Utf8, "CR\xC3\x8ATES"},
        {"", " \r\n\r\n", report::Encoding::Utf8, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(report::PageTitle(LineList(c.heading), LineList(c.report, c.encoding)), c.title)
            << c.heading << "|" << c.report;
    }
}

TEST(DefaultPageName, ReplacesTheFileNamesExtension) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/race/week12.rpt", "/race/week12.html"},
        {"/race.2003/week12.rpt", "/race.2003/week12.html"},
        {"/race/2024.06.01-10k.rpt", "/race/2024.06.01-10k.html"},
        {"/race/week12.tar.rpt", "/race/week12.tar.html"},
        {"/race/week12", "/race/week12.html"},
        {"/race.2003/week12", "/race.2003/week12.html"},
        {"/race/.rpt", "/race/.rpt.html"},
        {".rpt", ".rpt.html"},
        {"WEEK12.RPT", "WEEK12.html"},
        {"week12.", "week12.html"},
        {"", "html"},
    };
    for (const auto& [path, page] : cases) {
        EXPECT_EQ(DefaultPageName(path), page) << path;
    }
}

TEST(WritePage, WritesPieceByPieceWhatWrappingPutsInPlace) {
    // Markup and letters at every place in and around the sixteen-byte blocks the scans
    // take, at the start and the end of the text, and with and without a final break.
    std::vector<std::pair<std::string, report::Encoding>> reports = {
        {"", report::Encoding::Windows1252},
        {"&", report::Encoding::Windows1252},
        {"<b>Ann & Bo</b>\r\n", report::Encoding::Windows1252},
        {"Z\xC3\xBCrich & \xFF <\xE2\x82\xAC>\r\n\xF0\x9F\x98\x80", report::Encoding::Utf8},
        {"Ren\xE9 O\x92 & <x>\r\n", report::Encoding::Windows1252},
    };
    const std::string plain(40, 'a');
    for (const std::string mark : {"&", "<", ">", "\"", "\xC3\xA9", "\xE9"}) {
        for (std::size_t at = 0; at <= plain.size(); ++at) {
            const std::string text = plain.substr(0, at) + mark + plain.substr(at);
            reports.emplace_back(text + "\r\n", report::Encoding::Windows1252);
            reports.emplace_back(text, report::Encoding::Utf8);
        }
    }
    const auto frame = report::PageTemplate::parse("<t a=\"{{title}}\">{{report}}</t>", "f");
    for (const auto& [text, encoding] : reports) {
        const LineList report(text, encoding);
        std::string written;
        const report::PageOutput out = [&](std::string_view bytes) { written += bytes; };
        report::WritePage(report, out);
        LineList wrapped = report;
        WrapPage(wrapped);
        EXPECT_EQ(written, wrapped.text()) << testing::PrintToString(text);

        written.clear();
        frame.write(report, text, out);
        EXPECT_EQ(written, frame.fill(report, text)) << testing::PrintToString(text);
        EXPECT_EQ(report.text(), text) << "writing a page leaves the report as it is";
    }
}
