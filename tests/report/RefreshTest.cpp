// The reload script a live page carries, and where a frame takes it.

#include "report/Refresh.h"
#include "report/LineList.h"
#include "report/Page.h"
#include "support/PageModel.h"

#include <gtest/gtest.h>

namespace {

std::string pageIn(const report::PageTemplate& frame) {
    return framedPage(frame, report::LineList(std::string("row & </body>\r\n")), "T");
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
    EXPECT_NE(script.find("every = 45000"), std::string::npos) << script;
    EXPECT_NE(script.find("location.reload()"), std::string::npos);
    EXPECT_EQ(script.substr(script.size() - 11), "</script>\r\n");
    // Modern pages are UTF-8, classic ones Windows-1252: the script must be ASCII.
    for (const char c : script) {
        EXPECT_LT(static_cast<unsigned char>(c), 0x80u);
    }
}
