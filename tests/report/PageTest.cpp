/*
 * Checks the pages made from a report: the classic page with its fixed opening and closing, pages
 * filled into a frame with places such as {{title}} and {{report}}, and the titles and file names
 * that go with them. A frame is parsed first, which refuses unknown places and places where
 * escaping cannot help, and is then written with a report and a title. The report's encoding
 * decides how its bytes become letters, and the spot where a place stands decides how they are
 * escaped. Expected pages are spelled out byte for byte in the tables, and the last test compares
 * many generated reports with a separate model.
 */
#include "report/Page.h"
#include "report/LineList.h"
#include "support/EscapeHtml.h"
#include "support/PageModel.h"
#include "support/SystemText.h"
#include "support/TempDir.h"
#include "support/Text.h"
#include "system/Errors.h"
#include "system/SafeSave.h"

#include <gtest/gtest.h>

using report::LineList;
using sys::DefaultPageName;

namespace {

// What the classic page puts before the report, breaks included. It is compared byte for byte, so
// its doubled content type and mixed case are part of what is expected.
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
// Held without breaks, because where these go depends on the report's end: see the two functions
// below.
const std::vector<std::string> kClosing = {"</small></PRE>",
                                           "</font></tt></td>",
                                           "</tr>",
                                           "</table>",
                                           "<tt><font size=-1></font></tt>",
                                           "</body>",
                                           "</html>"};

// For a report that is empty or ends in a break: the closing starts right away, and the page ends
// in a break.
std::string closingEachFollowedByBreak() {
    return joinLines(kClosing);
}

// For a report whose last line has no break: the first closing line brings the break that ends it,
// and the page then ends without one.
std::string closingEachPrecededByBreak() {
    std::string s;
    for (const auto& l : kClosing) {
        s += "\r\n" + l;
    }
    return s;
}

// Goes through a real file and the block writer, so the bytes compared are those that reach the
// disk. The callback holds the report by reference, which works because the report outlives the
// call that writes the file.
std::string savedPage(const std::string& reportText) {
    TempDir dir;
    const LineList report(reportText);
    sys::writeFileAtomically(dir.file("p.html"), [&report](sys::BlockWriter& out) {
        report::WritePage(report, report::PageSettings{}, out);
    });
    return readFile(dir.file("p.html"));
}

// n replacement characters, U+FFFD, in UTF-8.
std::string replacements(std::size_t n) {
    std::string s;
    for (std::size_t k = 0; k < n; ++k) {
        s += "\xEF\xBF\xBD";
    }
    return s;
}

// UTF-8 text below U+10000 as UTF-16 with its byte-order mark.
std::string utf16(std::string_view utf8, bool bigEndian) {
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (std::size_t i = 0; i < utf8.size();) {
        const report::Utf8Char c = report::decodeUtf8(utf8.substr(i));
        // Writes one 16-bit unit for each character, hence the bound of U+10000: a higher one
        // would need two units and would lose its upper bits here. The dash U+2013 splits into 20
        // and 13, stored as 13 20 when the low byte comes first.
        const char high = static_cast<char>(c.ch >> 8);
        const char low = static_cast<char>(c.ch & 0xFF);
        out += bigEndian ? std::string{high, low} : std::string{low, high};
        // Steps over the bytes just decoded, three for that dash, so the next turn starts on a
        // character's first byte.
        i += c.length;
    }
    return out;
}

// A frame's text with its places for the title and the report.
report::PageTemplate frameOf(const std::string& text) {
    // The name given here is only what error messages show; no file called f.html is read.
    return report::PageTemplate::parse(text, "f.html");
}

} // namespace

TEST(WritePage, FramesTheReportByteForByte) {
    struct Case {
        std::string report;
        std::string page;
    };
    // The report's tabs, form feeds and trailing spaces must come through untouched. Only its last
    // break matters to the frame: "A" gets the closing with breaks before its lines, "A\r\nB\r\n"
    // the one with breaks after them.
    const std::vector<Case> cases = {
        {"", kOpening + closingEachFollowedByBreak()},
        {"A", kOpening + "A" + closingEachPrecededByBreak()},
        {"A\r\nB\r\n", kOpening + "A\r\nB\r\n" + closingEachFollowedByBreak()},
        {"\r\n", kOpening + "\r\n" + closingEachFollowedByBreak()},
        {"\tcol\f  trailing  ", kOpening + "\tcol\f  trailing  " + closingEachPrecededByBreak()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(savedPage(c.report), c.page) << testing::PrintToString(c.report);
        // Ties the model to pages spelled out by hand, since the last test relies on the model
        // alone for its classic pages.
        EXPECT_EQ(classicPageModel(LineList(c.report)), c.page) << "the model agrees";
    }
    // The opening has 14 lines and the closing 7; an empty report adds none.
    EXPECT_EQ(LineList(savedPage("")).count(), 21u);
}

TEST(WritePage, EscapesMarkupInTheReportOnly) {
    const std::string body = "&lt;b&gt;Bob &amp; \"Ann\"&lt;/b&gt; &amp;copy; &gt; 5'\r\n";
    EXPECT_EQ(classicPage(LineList("<b>Bob & \"Ann\"</b> &copy; > 5'\r\n")),
              kOpening + body + closingEachFollowedByBreak());
}

TEST(WritePage, AUtf8ReportsLettersBecomeCharacterReferences) {
    struct Case {
        std::string report;
        report::Encoding encoding;
        std::string body;
    };
    // The classic page declares ISO-8859-1, so letters of a UTF-8 report go in as numbers: E2 82
    // AC gives 2 * 4096 + 2 * 64 + 44 = 8364. A sequence cut short gives one U+FFFD for each of
    // its bytes, and the x after it survives. Some literals are split because a hex escape would
    // otherwise swallow a following letter such as a or B.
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
        // The C1 controls, whose references browsers show as Windows-1252's letters, and
        // the noncharacters, which make a page invalid, show as U+FFFD; their neighbours
        // stay.
        {"\xC2\x80\xC2\x93\xC2\x9F\xC2\xA0 \x7F \xEF\xBF\xBE\xEF\xBF\xBF\xEF\xBF\xBD "
         "\xEF\xB7\x90\xF4\x8F\xBF\xBF\xEF\xBF\xBC",
         report::Encoding::Utf8,
         "&#65533;&#65533;&#65533;&#160; \x7F &#65533;&#65533;&#65533; &#65533;&#65533;&#65532;"},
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
        // The break added here picks the closing with a break after each line, whatever the case's
        // text ends in.
        EXPECT_EQ(classicPage(LineList(c.report + "\r\n", c.encoding)),
                  kOpening + c.body + "\r\n" + closingEachFollowedByBreak())
            << testing::PrintToString(c.report);
        EXPECT_EQ(escapeHtml(c.report, c.encoding), c.body);
    }
    // The letter is now the very last thing in the text, so its two bytes must be decoded without
    // anything after them.
    EXPECT_EQ(classicPage(LineList("\xC3\xA9", report::Encoding::Utf8)),
              kOpening + "&#233;" + closingEachPrecededByBreak());
}

TEST(PageTemplate, FillsItsPlacesAndWritesTheRestAsItStands) {
    // Puts the report in an attribute and twice in text, and the title in both. Spaces inside the
    // braces are allowed, single braces are plain text, and the frame's lone LF is kept rather
    // than made CR LF.
    const auto frame =
        frameOf("<t a=\"{{title}}\" b='{{report}}'>{{ title }}</t>\n{{charset}}\r\n{{report}}"
                "{{report}}{x}{");
    struct Case {
        std::string report;
        report::Encoding encoding;
        std::string title;
        std::string page;
    };
    // Pages from a frame are UTF-8, so E9 of a Windows-1252 report becomes C3 A9 instead of a
    // number. The report's quotes are escaped in the attribute and left alone in text. The five
    // unassigned bytes give five replacement characters in the attribute and ten after it, where
    // the report stands twice.
    const std::vector<Case> cases = {
        {"a < b & c\r\n", report::Encoding::Windows1252, "T",
         "<t a=\"T\" b='a &lt; b &amp; c\r\n'>T</t>\nutf-8\r\na &lt; b &amp; c\r\na &lt; b &amp; "
         "c\r\n{x}{"},
        // A Windows-1252 report's letters are written as UTF-8; both quotes are escaped
        // in an attribute, and in the title wherever it stands.
        {"Ren\xE9 O'Dune \"Q\"", report::Encoding::Windows1252, "\"Q\" & <R> O'D",
         "<t a=\"&quot;Q&quot; &amp; &lt;R&gt; O&#39;D\" b='Ren\xC3\xA9 O&#39;Dune &quot;Q&quot;'>"
         "&quot;Q&quot; &amp; &lt;R&gt; O&#39;D</t>\nutf-8\r\n"
         "Ren\xC3\xA9 O'Dune \"Q\"Ren\xC3\xA9 O'Dune \"Q\"{x}{"},
        // A UTF-8 report's stay; a byte that is not UTF-8, a C1 control and a
        // noncharacter become U+FFFD.
        {"Z\xC3\xBCrich \xFF\xC2\x85\xEF\xBF\xBF", report::Encoding::Utf8, "",
         "<t a=\"\" b='Z\xC3\xBCrich \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD'></t>\nutf-8\r\n"
         "Z\xC3\xBCrich \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDZ\xC3\xBCrich "
         "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD{x}{"},
        // Windows-1252's five unassigned bytes have no letter.
        {"\x81\x8D\x8F\x90\x9D", report::Encoding::Windows1252, "",
         "<t a=\"\" b='" + replacements(5) + "'></t>\nutf-8\r\n" + replacements(10) + "{x}{"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(framedPage(frame, LineList(c.report, c.encoding), c.title), c.page) << c.report;
    }
}

TEST(PageTemplate, AFaultyFrameNamesItsFileAndLine) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"<html>\n<title>{{titel}}</title>\n{{report}}",
         "f.html:2: unknown place {{titel}} in the page frame (known: {{title}}, {{report}}, "
         "{{charset}}, {{updated}})"},
        {"{{report}}\n\nx {{ \n}}", "f.html:3: a {{ without }} on its line in the page frame"},
        {"{{report}} {{}}", "f.html:1: unknown place {{}} in the page frame (known: {{title}}, "
                            "{{report}}, {{charset}}, {{updated}})"},
        {"{{report}} {{heading-lines}}",
         "f.html:1: unknown place {{heading-lines}} in the page frame (known: {{title}}, "
         "{{report}}, {{charset}}, {{updated}})"},
        // The line of a frame without {{report}} is its last, not the empty one after it.
        {"<html>\n{{title}}\n</html>\n",
         "f.html:3: the page frame ends without a {{report}} place"},
        {"<html>{{title}}</html>\n", "f.html:1: the page frame ends without a {{report}} place"},
        {"<html>{{title}}</html>\r\n", "f.html:1: the page frame ends without a {{report}} place"},
        {"<html>\n\n", "f.html:2: the page frame ends without a {{report}} place"},
        {"", "f.html:1: the page frame ends without a {{report}} place"},
        // Lines end at CR alone too, as a report's do.
        {"<html>\r<title>{{title}}</title>\r<p>{{report}}</p>\r{{titel}}",
         "f.html:4: unknown place {{titel}} in the page frame (known: {{title}}, {{report}}, "
         "{{charset}}, {{updated}})"},
        {"<p>\r\n{{report}}\r\r{{ x\r}}",
         "f.html:4: a {{ without }} on its line in the page frame"},
    };
    for (const auto& [text, message] : cases) {
        // A parse that returns is recorded as a failure and the loop goes on to the next case. An
        // exception of another type is not caught here and ends the test.
        try {
            report::PageTemplate::parse(text, "f.html");
            ADD_FAILURE() << "no error: " << text;
        } catch (const sys::ReportError& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
}

// Parsing has to know where in the markup each place stands, much as a browser would. The first
// table holds frames refused for that reason, the second frames whose places are accepted and then
// filled.
TEST(PageTemplate, RefusesAPlaceWhereNoEscapingMakesItSafe) {
    // The ending these errors share; the table keeps only what stands between the file name and
    // this text.
    const std::string unsafe = " in the page frame: no escaping makes a report's text safe there";
    // Messages give tag and attribute names in lower case even where the frame writes SCRIPT or
    // HREF. Some refusals depend on what comes later in the tag: the <meta> content is refused
    // although its http-equiv follows the place. Others depend on which elements are still open,
    // so the <svg> and <math> cases test end tags that look as if they closed them but do not.
    const std::vector<std::pair<std::string, std::string>> refused = {
        {"<p>\n<div data-x={{title}}>{{report}}", "2: {{title}} cannot stand in an attribute "
                                                  "value without quotes"},
        {"<div data-x=a{{report}}>", "1: {{report}} cannot stand in an attribute value without "
                                     "quotes"},
        {"<div {{title}}>{{report}}", "1: {{title}} cannot stand inside a tag, outside an "
                                      "attribute value"},
        {"<div a=\"x\"{{title}}>{{report}}", "1: {{title}} cannot stand inside a tag, outside an "
                                             "attribute value"},
        {"<{{title}}>{{report}}", "1: {{title}} cannot stand inside a tag's name"},
        {"</{{title}}>{{report}}", "1: {{title}} cannot stand inside a tag's name"},
        {"{{report}}\n<script>\nvar t = \"{{title}}\";\n</script>",
         "3: {{title}} cannot stand inside <script>"},
        {"<SCRIPT type=module>{{title}}</SCRIPT>{{report}}",
         "1: {{title}} cannot stand inside <script>"},
        {"<style>h1::after { content: \"{{title}}\" }</style>{{report}}",
         "1: {{title}} cannot stand inside <style>"},
        {"<title></{{title}}></title>{{report}}", "1: {{title}} cannot stand inside a tag's name"},
        {"<img alt=\"\" onerror=\"f('{{title}}')\">{{report}}",
         "1: {{title}} cannot stand in the event-handler attribute onerror"},
        {"<p style='color: {{title}}'>{{report}}", "1: {{title}} cannot stand in the style "
                                                   "attribute"},
        {"<a HREF=\"{{title}}\">{{report}}</a>",
         "1: {{title}} cannot stand in the attribute href, which a browser follows or runs"},
        {"<iframe srcdoc=\"{{report}}\"></iframe>",
         "1: {{report}} cannot stand in the attribute srcdoc, which a browser follows or runs"},
        {"<svg><text>{{title}}</text></svg>{{report}}", "1: {{title}} cannot stand inside <svg>"},
        {"<math><mi>{{title}}</mi></math>{{report}}", "1: {{title}} cannot stand inside <math>"},
        {"<meta content=\"0; url={{title}}\" http-equiv=\"refresh\">{{report}}",
         "1: {{title}} cannot stand in the content of a <meta http-equiv>"},
        // Still in the script: "<!--<script>" escapes it twice, and only the second end tag
        // ends it.
        {"<script><!--<script></script>\n{{title}}\n</script>{{report}}",
         "2: {{title}} cannot stand inside <script>"},
        {"<script><!--\ndocument.write('<script src=c.js></script>')\n{{title}}\n--></script>"
         "{{report}}",
         "3: {{title}} cannot stand inside <script>"},
        // An end tag inside an HTML element of an integration point closes nothing.
        {"<svg><desc><p>logo</svg></p></desc><title><img alt={{title}}></title></svg>{{report}}",
         "1: {{title}} cannot stand inside <svg>"},
        {"<math><mtext><div></math></div></mtext><mi>{{title}}</mi></math>{{report}}",
         "1: {{title}} cannot stand inside <math>"},
        // With script off, <noscript> holds markup.
        {"<noscript><img alt={{title}}></noscript>{{report}}",
         "1: {{title}} cannot stand in an attribute value without quotes"},
        {"<head><noscript><a title=\"x\"{{title}}></noscript></head>{{report}}",
         "1: {{title}} cannot stand inside a tag, outside an attribute value"},
        // ... and in the head, the first content closes it, so that its end tag closes nothing.
        {"<noscript>x<math></noscript>{{title}}</math>{{report}}",
         "1: {{title}} cannot stand inside <math>"},
        // A <head> in the body opens nothing, and its end tag closes nothing.
        {"<p><head><svg></head>{{title}}</svg>{{report}}",
         "1: {{title}} cannot stand inside <svg>"},
        {"<meta charset=\"{{title}}\">{{report}}",
         "1: {{title}} cannot stand in the <meta> attribute charset"},
        {"<meta http-equiv=\"{{title}}\" content=\"x\">{{report}}",
         "1: {{title}} cannot stand in the <meta> attribute http-equiv"},
        // A place in a comment may end it, and what follows is then markup.
        {"<!-- {{title}} !><title> --> <img alt={{report}}> </title>",
         "1: {{report}} cannot stand in an attribute value without quotes"},
    };
    for (const auto& [text, message] : refused) {
        try {
            report::PageTemplate::parse(text, "f.html");
            ADD_FAILURE() << "no error: " << text;
        } catch (const sys::ReportError& e) {
            // Puts the message together: the file name, the case's line number and reason, then
            // the common ending.
            const std::string expected = "f.html:" + message +
                                         (message.find("<meta") != std::string::npos
                                              ? " in the page frame: no escaping makes a "
                                                "report's text safe there"
                                              : unsafe);
            EXPECT_EQ(std::string(e.what()), expected) << text;
        }
    }
    // Text and quoted values of every other kind take a place, escaped for where it stands.
    const std::string attack = "x' onerror='alert(1)\" onload=\"alert(2)<script>&amp;";
    // Between tags only &, < and > are replaced. Quotes stay, and the & of an "&amp;" already in
    // the text is escaped again, so the page shows what the report holds.
    const std::string inText = "x' onerror='alert(1)\" onload=\"alert(2)&lt;script&gt;&amp;amp;";
    // In a quoted value both kinds of quote are replaced too, so the text cannot end the value
    // whichever kind the frame uses.
    const std::string inValue = "x&#39; onerror=&#39;alert(1)&quot; onload=&quot;alert(2)"
                                "&lt;script&gt;&amp;amp;";
    // Near misses of the refusals above. "</scripts>" does not end a script because its name goes
    // on, while "</script >" does; data-href is not href; <svg/> and a closed <svg> leave nothing
    // open. A noscript in the body, unlike one in the head, takes the <math> inside it along when
    // it closes. The title inside <title> expects the form with escaped quotes, since a title is
    // escaped that way in text as well.
    const std::vector<std::pair<std::string, std::string>> accepted = {
        {"<img alt='{{title}}'>{{report}}", "<img alt='" + inValue + "'>" + inText},
        {"<p title=\"{{report}}\" class=x>", "<p title=\"" + inValue + "\" class=x>"},
        {"<title>{{title}}</title>{{report}}", "<title>" + inValue + "</title>" + inText},
        {"<!-- {{report}} -->", "<!-- " + inText + " -->"},
        {"<textarea>{{report}}</textarea>", "<textarea>" + inText + "</textarea>"},
        {"<script>var a = \"</scripts>\";</script ><p>{{report}}",
         "<script>var a = \"</scripts>\";</script ><p>" + inText},
        {"<svg/><meta name=\"description\" content=\"{{report}}\">",
         "<svg/><meta name=\"description\" content=\"" + inValue + "\">"},
        {"<svg></svg><a href=\"#top\" data-href=\"{{report}}\">",
         "<svg></svg><a href=\"#top\" data-href=\"" + inValue + "\">"},
        {"<script><!--<script></script>--></script><p>{{report}}",
         "<script><!--<script></script>--></script><p>" + inText},
        {"<svg><desc><p>logo</p></desc></svg><p>{{report}}",
         "<svg><desc><p>logo</p></desc></svg><p>" + inText},
        {"<noscript><p>{{report}}</p></noscript>", "<noscript><p>" + inText + "</p></noscript>"},
        {"<p>x</p><noscript><math></noscript>{{report}}",
         "<p>x</p><noscript><math></noscript>" + inText},
    };
    for (const auto& [text, page] : accepted) {
        // The same text serves as report and title, so each place is tried with the worst mix of
        // quotes and tags.
        EXPECT_EQ(framedPage(frameOf(text), LineList(attack), attack), page) << text;
    }
}

TEST(PageTemplate, APageIsUtf8WhateverTheFrameOrItsPlacesSay) {
    // A frame that declares another charset: a decoder that shifts state (ISO-2022-JP's
    // ESC $ B) could take a report's bytes and the quotes after them for letters.
    const std::vector<std::string> refused = {
        "<meta charset=\"iso-2022-jp\">\n<img alt=\"{{title}}\">{{report}}",
        "<META CHARSET=shift_jis>{{report}}",
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=ISO-2022-JP\">{{report}}",
    };
    for (const std::string& text : refused) {
        try {
            report::PageTemplate::parse(text, "f.html");
            ADD_FAILURE() << "no error: " << text;
        } catch (const sys::ReportError& e) {
            // Looking backwards from position 0 can match only at the very start, so this asks
            // whether the message begins with these words; the rest is left open.
            EXPECT_EQ(
                std::string(e.what()).rfind("f.html:1: the page frame declares the charset ", 0),
                0u)
                << e.what();
        }
    }
    // A {{charset}} place may name the charset because it is filled with utf-8. A label written
    // out is accepted with a leading space, in capitals and without its hyphen.
    for (const std::string text :
         {"<meta charset=\"{{charset}}\">{{report}}", "<meta charset=' UTF8'>{{report}}",
          "<meta http-equiv=content-type content=\"text/html; charset={{charset}}\">{{report}}"}) {
        EXPECT_NO_THROW(report::PageTemplate::parse(text, "f.html")) << text;
    }
    // No control but the spaces comes from a place: none that shifts a decoder, none that
    // makes a parse error.
    const std::string controls = "A\x1b$B\x01\x7f\tB\fC";
    // Escape, 01 and 7F each become one replacement character, while the tab and the form feed
    // stay. The "$B" left behind is then plain text.
    const std::string shown = "A\xEF\xBF\xBD$B\xEF\xBF\xBD\xEF\xBF\xBD\tB\fC";
    EXPECT_EQ(
        framedPage(frameOf("<p title=\"{{title}}\">{{report}}"), LineList(controls), controls),
        "<p title=\"" + shown + "\">" + shown);
    EXPECT_EQ(
        framedPage(frameOf("{{report}}"), LineList(controls, report::Encoding::Windows1252), "t"),
        shown);
    // The title is the hostile part here: the modern page shows it in its head and must hold none
    // of the three controls anywhere.
    const std::string modern =
        framedPage(report::PageTemplate::modern(), LineList("x\r\n"), controls);
    EXPECT_NE(modern.find("<title>" + shown + "</title>"), std::string::npos);
    EXPECT_EQ(modern.find_first_of("\x01\x1b\x7f"), std::string::npos);
    // The index page has no frame, but the title it shows in a link follows the same rule.
    const std::string index = report::IndexPage({{"a.html", controls, std::nullopt}});
    EXPECT_NE(index.find(">" + shown + "</a>"), std::string::npos) << index;
    EXPECT_EQ(index.find_first_of("\x01\x1b\x7f"), std::string::npos);
}

TEST(PageTemplate, ReadsAFrameAsAReportIsRead) {
    TempDir dir;
    // The dash U+2013 needs both bytes of a 16-bit unit, so a frame read with the wrong byte order
    // could not pass as the right one.
    const std::string frame = "<h1>Cr\xC3\xAAtes \xE2\x80\x93 {{title}}</h1>{{report}}";
    const std::string page = "<h1>Cr\xC3\xAAtes \xE2\x80\x93 T</h1>x";
    struct Case {
        std::string name;
        std::string bytes;
    };
    // One frame in five forms, which must all give the same UTF-8 page, with no byte-order mark
    // left at its start. In the Windows-1252 form EA and 96 stand for the letter and the dash; EA
    // followed by t is not valid UTF-8, so these bytes cannot be read as that.
    const std::vector<Case> cases = {
        {"utf-8.html", frame},
        {"mark.html", "\xEF\xBB\xBF" + frame},
        {"windows-1252.html", "<h1>Cr\xEAtes \x96 {{title}}</h1>{{report}}"},
        {"utf-16le.html", utf16(frame, false)},
        {"utf-16be.html", utf16(frame, true)},
    };
    for (const auto& c : cases) {
        const auto read = report::PageTemplate::fromFile(dir.write(c.name, c.bytes));
        EXPECT_EQ(framedPage(read, LineList("x"), "T"), page) << c.name;
    }
    // Every error names the file and says why.
    struct Failing {
        std::string path;
        std::string message;
    };
    // One byte more than a frame may have. It has no {{report}} either, so the expected message
    // also shows that the size is checked first.
    const std::string big = dir.write("big.html", std::string(report::kFrameLimit + 1, ' '));
    // A directory is reported when it is opened. /dev/zero never ends, so reading has to stop once
    // the limit is passed instead of waiting for the end of the file.
    const std::vector<Failing> failing = {
        {dir.file("missing.html"),
         "Cannot open file " + dir.file("missing.html") + ": " + noSuchFile()},
        {dir.path().string(), "Cannot open file " + dir.path().string() + ": Is a directory"},
        {big, big + ": the page frame is larger than 1 MiB, the most a frame may be"},
        {"/dev/zero", "/dev/zero: the page frame is larger than 1 MiB, the most a frame may be"},
    };
    for (const auto& f : failing) {
        try {
            report::PageTemplate::fromFile(f.path);
            ADD_FAILURE() << "no error: " << f.path;
        } catch (const sys::ReportError& e) {
            EXPECT_EQ(std::string(e.what()), f.message);
            // The path is also carried apart from the message, for callers that need it on its
            // own.
            EXPECT_EQ(e.path(), f.path);
        }
    }
    // The place takes ten bytes, so this frame is exactly as long as the limit, which is still
    // allowed.
    const std::string fits = std::string(report::kFrameLimit - 10, ' ') + "{{report}}";
    EXPECT_EQ(
        framedPage(report::PageTemplate::fromFile(dir.write("fits.html", fits)), LineList("x"), ""),
        std::string(report::kFrameLimit - 10, ' ') + "x");
}

TEST(PageTemplate, TheModernPageIsHtml5InUtf8WithItsOwnTitle) {
    LineList rep("\r\n  HARBOUR 5K  \r\nPlace <Name>\r\n", report::Encoding::Windows1252);
    // With an empty heading the title comes from the report: its blank first line is passed over
    // and the spaces around the second are dropped.
    const std::string title = report::PageTitle(LineList(), rep);
    EXPECT_EQ(title, "HARBOUR 5K");
    const std::string page = framedPage(report::PageTemplate::modern(), rep, title);
    EXPECT_EQ(page.rfind("<!DOCTYPE html>\r\n", 0), 0u);
    EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
    // Searches again from just after the first "charset" and must find nothing, so the page
    // declares its charset once.
    EXPECT_EQ(page.find("charset", page.find("charset") + 1), std::string::npos);
    EXPECT_NE(page.find("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"),
              std::string::npos);
    EXPECT_NE(page.find("<title>HARBOUR 5K</title>"), std::string::npos);
    EXPECT_NE(page.find("<html lang=\"en\">"), std::string::npos);
    // The title is shown again as the page's heading, although the report below keeps its own copy
    // of that line.
    EXPECT_NE(page.find("<main>\r\n<h1>HARBOUR 5K</h1>"), std::string::npos);
    // The parser drops the break right after <pre>, not the report's blank first line.
    EXPECT_NE(page.find("data-heading=\"\" data-columns=\"[]\">\r\n\r\n  HARBOUR 5K  \r\n"
                        "Place &lt;Name&gt;\r\n</pre>\r\n</main>"),
              std::string::npos);
    // The font tags belong to the classic page only.
    EXPECT_EQ(page.find("<font"), std::string::npos);
}

TEST(PageTemplate, TheModernPageCarriesTheColumnsAndLanguageAsValues) {
    // A column's name is the report's text: in the attribute, its quotes are escaped.
    const LineList rep("Place \"Bib\" Name\r\n===== ===== ====\r\n    1   248 Ada\r\n");
    std::string page;
    // The page is handed over in pieces, which the callback joins in the order they come. The last
    // argument is the language that ends up in the <html> tag.
    report::PageTemplate::modern().write(
        rep, "T", std::nullopt, [&page](std::string_view bytes) { page += bytes; }, "pt-BR");
    EXPECT_NE(page.find("<html lang=\"pt-BR\">"), std::string::npos);
    // The names start at offsets 0, 6 and 12 of the report's first line. The quotes around Bib are
    // escaped twice: with a backslash for the list, then, like the list's own quotes, as &quot;
    // for the attribute. A reader of the value undoes the two in the opposite order.
    EXPECT_NE(page.find("data-columns=\"[[0,2,[[0,&quot;Place&quot;],[6,&quot;\\&quot;Bib\\&quot;"
                        "&quot;],[12,&quot;Name&quot;]]]]\""),
              std::string::npos)
        << page.substr(page.find("data-columns"), 200);
}

TEST(PageTitle, IsTheHeadingsFirstLineThatIsNotBlank) {
    struct Case {
        std::string heading;
        std::string report;
        report::Encoding encoding;
        std::string title;
    };
    // A heading with a line that is not blank wins over the report; a blank or empty one gives way
    // to it. Spaces, tabs and form feeds count as blank and are trimmed at both ends. The title
    // comes out as UTF-8, so CA of a Windows-1252 report becomes C3 8A. With nothing but blank
    // lines in both, the title is empty.
    const std::vector<Case> cases = {
        {" \t\r\n\f  CLIFFTOP 5K \t\r\nPlace", "Report title\r\n", report::Encoding::Windows1252,
         "CLIFFTOP 5K"},
        {"", "\r\n   Report title  \r\nx", report::Encoding::Windows1252, "Report title"},
        {" \r\n", "\r\nCR\xCATES", report::Encoding::Windows1252, "CR\xC3\x8ATES"},
        {"CR\xC3\x8ATES", "", report::Encoding::Utf8, "CR\xC3\x8ATES"},
        {"", " \r\n\r\n", report::Encoding::Utf8, ""},
    };
    for (const auto& c : cases) {
        // The case's encoding applies to the report only; the heading is built with the default
        // one.
        EXPECT_EQ(report::PageTitle(LineList(c.heading), LineList(c.report, c.encoding)), c.title)
            << c.heading << "|" << c.report;
    }
}

TEST(DefaultPageName, ReplacesTheFileNamesExtension) {
    // Only the last dot of the file name counts, so week12.tar.rpt keeps its .tar and the dot in
    // race.2003 is left alone. A dot that begins the name starts no extension: .rpt becomes
    // .rpt.html. A dot at the end is replaced together with the nothing after it, and an empty
    // path gives html without a dot.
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

TEST(WritePage, WritesPieceByPieceWhatTheModelPutsTogether) {
    // Markup and letters at every place in and around the sixteen-byte blocks the scans
    // take, at the start and the end of the text, and with and without a final break.
    std::vector<std::pair<std::string, report::Encoding>> reports = {
        {"", report::Encoding::Windows1252},
        {"&", report::Encoding::Windows1252},
        {"<b>Ann & Bo</b>\r\n", report::Encoding::Windows1252},
        {"Z\xC3\xBCrich & \xFF <\xE2\x82\xAC>\r\n\xF0\x9F\x98\x80", report::Encoding::Utf8},
        {"Ren\xE9 O\x92 & <x>\r\n", report::Encoding::Windows1252},
    };
    // Forty bytes make two whole blocks of sixteen and eight bytes more, so a mark can fall inside
    // a block, on either side of an edge or in the rest.
    const std::string plain(40, 'a');
    // The quotes need escaping only in attributes and the title. The others are a letter in UTF-8,
    // a byte that is not UTF-8 on its own, and a C1 control in two bytes, which may lie across a
    // block's edge.
    for (const std::string mark : {"&", "<", ">", "\"", "'", "\xC3\xA9", "\xE9", "\xC2\x9C"}) {
        // Runs up to and including the size, so that the mark is also tried as the last thing in
        // the text: 41 places for each mark.
        for (std::size_t at = 0; at <= plain.size(); ++at) {
            const std::string text = plain.substr(0, at) + mark + plain.substr(at);
            // Each text is read in both encodings, with a final break in one and without in the
            // other. C3 A9 is thus two letters in the first report and one in the second.
            reports.emplace_back(text + "\r\n", report::Encoding::Windows1252);
            reports.emplace_back(text, report::Encoding::Utf8);
        }
    }
    const auto frame = frameOf("<t a=\"{{title}}\" b='{{report}}'>{{report}}</t>");
    for (const auto& [text, encoding] : reports) {
        const LineList report(text, encoding);
        EXPECT_EQ(classicPage(report), classicPageModel(report)) << testing::PrintToString(text);
        // The escaped text is used as a title, which gives a title full of references. Writing the
        // page escapes it once more: a report of "&" has the title "&amp;" and shows "&amp;amp;"
        // in the first attribute.
        const std::string title = modelFramed(text, encoding, true);
        const std::string value = modelFramed(text, encoding, true);
        // The title is modelled as UTF-8 whatever the report's encoding, because the model has
        // already turned the text into UTF-8. The report itself is modelled twice, with its quotes
        // escaped for the attribute and without for the text.
        EXPECT_EQ(framedPage(frame, report, title),
                  "<t a=\"" + modelFramed(title, report::Encoding::Utf8, true) + "\" b='" + value +
                      "'>" + modelFramed(text, encoding, false) + "</t>")
            << testing::PrintToString(text);
        EXPECT_EQ(report.text(), text) << "writing a page leaves the report as it is";
    }
}
