#include "Page.h"
#include "LineList.h"
#include "TempDir.h"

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
    std::string s;
    for (const auto& l : kClosing) {
        s += l + "\r\n";
    }
    return s;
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
