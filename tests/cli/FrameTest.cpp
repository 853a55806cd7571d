/*
 * Runs the rpt2html tool as a child program on small reports written to a temporary folder, and
 * checks its exit status, its error text and the HTML it gives. Pages are compared in full with
 * ones built by the page model from the same text, while some titles, links and language
 * attributes are also checked as literal HTML. The index tests first cut out the times, which
 * change from run to run. Across the tests, status 2 goes with refused options and status 1 with a
 * frame or file that fails during the run. Each test has a temporary folder of its own, but runs
 * inside one test may build on files that earlier runs left there.
 */
#include "cli/Tool.h"
#include "report/LineList.h"
#include "report/Page.h"

#include "support/PageModel.h"
#include "support/SystemText.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

const std::string kFrameExample = std::string(EXAMPLES_DIR) + "/frame.html";

// A report with a heading on each of two pages; its title line is indented.
const std::string kHead = "   HARBOUR 5K & FUN RUN  \r\nPlace Name\r\n===== ====\r\n";
// Gives 26 lines: the three heading lines, rows 1 to 12, the heading again, then rows 13 to 20.
// Each row holds the single byte E9, which is not valid UTF-8 by itself, so a page that declares
// utf-8 has to convert it.
std::string twoPages() {
    std::string s = kHead;
    for (int i = 1; i <= 20; ++i) {
        s += std::to_string(i) + " Ren\xE9 Brisk\r\n";
        if (i == 12) {
            s += kHead;
        }
    }
    return s;
}

std::string framed(const report::PageTemplate& frame, const std::string& text,
                   const std::string& title,
                   std::optional<report::LineSpan> firstHeading = std::nullopt) {
    return framedPage(frame, report::LineList(text), title, firstHeading);
}

// The text without the later copy of `lines` (part of the heading).
std::string withoutCopy(const std::string& text, const std::string& lines) {
    // The second search starts one character after the first match, so it finds the next copy. The
    // text must hold `lines` at least twice: otherwise `copy` is npos and the sum below wraps
    // round to a wrong offset.
    const std::size_t copy = text.find(lines, text.find(lines) + 1);
    return text.substr(0, copy) + text.substr(copy + lines.size());
}

} // namespace

TEST(Rpt2htmlFrame, TheFrameAndTitleOfThePage) {
    TempDir dir;
    const std::string rpt = dir.write("r.rpt", twoPages());
    const std::string own =
        dir.write("own.html", "<h1>{{title}}</h1>{{charset}}\n<pre>{{report}}</pre>");
    const auto modern = report::PageTemplate::modern();
    const auto example = report::PageTemplate::fromFile(kFrameExample);
    const auto mine = report::PageTemplate::fromFile(own);
    struct Case {
        std::vector<std::string> options;
        std::string page;
    };
    // In the last case the model page is built with an empty title, so it opens with
    // "<h1></h1>utf-8\n<pre>", which is 9 + 5 + 1 + 5 = 20 characters. substr(20) drops that
    // opening and the literal one takes its place, which proves the title and charset places
    // without relying on the model. In the --header-lines case the second page loses only the two
    // chosen lines; its title line stays as report text.
    const std::vector<Case> cases = {
        {{}, pageOf(twoPages())},
        {{"--frame", "classic"}, pageOf(twoPages())},
        {{"--frame", "modern"}, framed(modern, twoPages(), "HARBOUR 5K & FUN RUN")},
        {{"--frame", "modern", "--header-lines", "2-3"},
         framed(modern, withoutCopy(twoPages(), "Place Name\r\n===== ====\r\n"), "Place Name",
                report::LineSpan{1, 2})},
        {{"--frame", "modern", "--title", "Harbour <5K>"},
         framed(modern, twoPages(), "Harbour <5K>")},
        {{"--frame", kFrameExample}, framed(example, twoPages(), "HARBOUR 5K & FUN RUN")},
        {{"--frame", own, "--title", "T\xC3\xA9"},
         "<h1>T\xC3\xA9</h1>utf-8\n<pre>" + framed(mine, twoPages(), "").substr(20)},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {kTool, "-o", "-"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(rpt);
        const auto r = run(args);
        EXPECT_EQ(r.status, 0) << testing::PrintToString(c.options) << r.err;
        EXPECT_EQ(r.out, c.page) << testing::PrintToString(c.options);
    }
    // The Windows-1252 letter is UTF-8 in the modern page.
    EXPECT_NE(framed(modern, twoPages(), "").find("Ren\xC3\xA9 Brisk"), std::string::npos);
}

// The error text is compared whole, so the frame's path, the line number and the wording are all
// fixed here. A change to any of these messages has to be made in this table too.
TEST(Rpt2htmlFrame, AFaultyFrameStopsTheRunAndSaysWhere) {
    TempDir dir;
    const std::string rpt = dir.write("r.rpt", "x\r\n");
    const std::string noReport = dir.write("no-report.html", "<html>\n{{title}}\n</html>\n");
    const std::string unknown = dir.write("unknown.html", "<html>\n\n<p>{{date}}</p>{{report}}\n");
    const std::string missing = dir.file("missing.html");
    const std::string oneLine = dir.write("one-line.html", "<html>{{title}}</html>\n");
    const std::string script = dir.write(
        "script.html", "<html>\n<script>\nlet title = '{{title}}';\n</script>\n{{report}}");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    // /dev/zero has no end, so that case can finish only if reading stops at the size limit
    // instead of first loading the whole file.
    const std::vector<Case> cases = {
        {{"--frame", noReport, rpt},
         1,
         "rpt2html: " + noReport + ":3: the page frame ends without a {{report}} place\n"},
        {{"--frame", unknown, rpt},
         1,
         "rpt2html: " + unknown +
             ":3: unknown place {{date}} in the page frame (known: {{title}}, {{report}}, "
             "{{charset}}, {{updated}})\n"},
        {{"--frame", oneLine, rpt},
         1,
         "rpt2html: " + oneLine + ":1: the page frame ends without a {{report}} place\n"},
        {{"--frame", script, rpt},
         1,
         "rpt2html: " + script +
             ":3: {{title}} cannot stand inside <script> in the page frame: no escaping makes a "
             "report's text safe there\n"},
        {{"--frame", missing, rpt},
         1,
         "rpt2html: Cannot open file " + missing + ": " + noSuchFile() + "\n"},
        {{"--frame", dir.path().string(), rpt},
         1,
         "rpt2html: Cannot open file " + dir.path().string() + ": Is a directory\n"},
        {{"--frame", "/dev/zero", rpt},
         1,
         "rpt2html: /dev/zero: the page frame is larger than 1 MiB, the most a frame may be\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {kTool};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = run(args);
        EXPECT_EQ(r.status, c.status) << c.err;
        EXPECT_EQ(r.err, c.err);
    }
    // With no -o given, the page for r.rpt would be r.html beside it. The seven runs above share
    // that report, so one check after the loop shows that none of them left a page behind.
    EXPECT_FALSE(std::filesystem::exists(dir.file("r.html")));
    // A title for the classic page, whose title never changes, is a usage error.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{kTool, "--title", "T", rpt},
          std::vector<std::string>{kTool, "--frame", "classic", "--title", "T", rpt}}) {
        const auto r = run(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("--title goes with --frame modern or a frame FILE"), std::string::npos)
            << r.err;
    }
}

TEST(Rpt2htmlFrame, TheTitleIsTheHeadingTheFinderFound) {
    // Each page opens with its number: the report's first line is no title, its heading's is.
    std::string text;
    // `place` runs on across the pages, 1 to 40, 41 to 80 and 81 to 120, so no row repeats. The
    // "Page N" lines differ as well, which leaves the three lines of kHead as the text that comes
    // back unchanged on each page.
    for (int page = 1, place = 1; page <= 3; ++page) {
        text += "Page " + std::to_string(page) + "\r\n" + kHead;
        for (int i = 0; i < 40; ++i, ++place) {
            text += std::to_string(place) + " Runner\r\n";
        }
    }
    TempDir dir;
    const std::string rpt = dir.write("r.rpt", text);
    const auto found = run({kTool, "-o", "-", "--frame", "modern", "--auto-header", rpt});
    EXPECT_NE(found.out.find("<title>HARBOUR 5K &amp; FUN RUN</title>"), std::string::npos)
        << found.out.substr(0, 400);
    // The same report without --auto-header shows that the option made the difference: the title
    // falls back to the first line, "Page 1".
    const auto plain = run({kTool, "-o", "-", "--frame", "modern", rpt});
    EXPECT_NE(plain.out.find("<title>Page 1</title>"), std::string::npos);
}

// An index less each page's Updated time, which says when the test ran; checks that every
// link has one, its moment in full and its date and time shown.
std::string withoutTimes(std::string index) {
    const std::string start = "</a><span class=\"updated\">Updated <time datetime=\"";
    // `at` stays on the "</a>" just handled, and the search goes on one character later. Erasing
    // behind that point therefore never skips the next link.
    for (std::size_t at = index.find("</a>"); at != std::string::npos;
         at = index.find("</a>", at + 1)) {
        // `time` runs from "</a>" up to the closing span, so it begins with `start` and ends with
        // "</time>".
        const std::size_t end = index.find("</span></li>", at);
        const std::string time = index.substr(at, end - at);
        EXPECT_EQ(time.rfind(start, 0), 0u) << index;
        // "2026-12-16T14:32:05+01:00">2026-12-16 14:32</time>
        const std::size_t shown = start.size() + 25 + 2;
        // The full moment has 25 characters and the "\">" after it 2, so the shown time begins at
        // start.size() + 27. It has 16 characters, "2026-12-16 14:32", and "</time>" adds 7.
        EXPECT_EQ(time.size(), shown + 16 + 7) << time;
        EXPECT_EQ(time.substr(shown + 16), "</time>") << time;
        // Only the first ten characters, the date, are compared between the two forms; the shown
        // hour and minute are not checked against the full moment.
        EXPECT_EQ(time.substr(shown, 10), time.substr(start.size(), 10)) << time;
        // Keeps the "</a>" (4 characters) and removes everything through "</span>" (7 characters),
        // which leaves "</a></li>", the form an entry without a time has.
        index.erase(at + 4, end + 7 - (at + 4));
    }
    return index;
}

// The reports are given as b/z race, a missing one, then a/a, so an index sorted by name or folder
// would fail. The missing report makes the status 1, yet the index is still written and lists the
// two pages that were made.
TEST(Rpt2htmlIndex, LinksEachPageWrittenByItsTitleInTheReportsOrder) {
    TempDir dir;
    std::filesystem::create_directories(dir.file("a"));
    std::filesystem::create_directories(dir.file("b"));
    const std::string first = dir.write("b/z race.rpt", "  DUNMORE <NIGHT> 5K\r\nrows\r\n");
    const std::string second = dir.write("a/a.rpt", "HARBOUR MILE & \"FUN\" RUN\r\nrows\r\n");
    const std::string missing = dir.file("a/missing.rpt");
    const std::string out = dir.file("out");
    const auto r =
        run({kTool, "-q", "--frame", "modern", "--index", "-d", out, first, missing, second});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(withoutTimes(readFile(out + "/index.html")),
              report::IndexPage({{"z race.html", "DUNMORE <NIGHT> 5K", std::nullopt},
                                 {"a.html", "HARBOUR MILE & \"FUN\" RUN", std::nullopt}}));
    // The comparison above takes its expected text from report::IndexPage. These checks spell out
    // the HTML instead: the space in the link becomes %20, and the angle brackets in the title
    // become entities.
    const std::string index = withoutTimes(readFile(out + "/index.html"));
    EXPECT_NE(index.find("<li><a href=\"z%20race.html\">DUNMORE &lt;NIGHT&gt; 5K</a></li>"),
              std::string::npos)
        << index;
    EXPECT_NE(index.find("<meta charset=\"utf-8\">"), std::string::npos);

    // Without -d, the one folder of every page; an existing index only with -f.
    const std::string third = dir.write("a/c.rpt", "CLIFFTOP 12K\r\n");
    // The order of the next runs matters. This one leaves a/index.html behind, the second is
    // refused because of it, and the third replaces it with -f.
    EXPECT_EQ(run({kTool, "-q", "--index", second, third}).status, 0);
    EXPECT_EQ(withoutTimes(readFile(dir.file("a/index.html"))),
              report::IndexPage({{"a.html", "HARBOUR MILE & \"FUN\" RUN", std::nullopt},
                                 {"c.html", "CLIFFTOP 12K", std::nullopt}}));
    const auto again = run({kTool, "-q", "--index", second, third});
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.err.find("index.html already exists; use -f to replace it"), std::string::npos)
        << again.err;
    EXPECT_EQ(run({kTool, "-q", "-f", "--index", second, third}).status, 0);

    // Pages in two folders, or on standard output, have no one folder for the index.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{kTool, "--index", "-f", first, second},
          std::vector<std::string>{kTool, "--index", "-o", "-", second}}) {
        // -f is given with the two folders, so files left by the runs above cannot be what stops
        // that run.
        const auto refused = run(args);
        EXPECT_EQ(refused.status, 2);
        EXPECT_NE(refused.err.find("--index needs -d DIR, or pages that all go to one folder"),
                  std::string::npos)
            << refused.err;
    }
}

TEST(Rpt2htmlLang, TheModernPageAndTheIndexSayTheirLanguage) {
    TempDir dir;
    const std::string rpt = dir.write("r.rpt", "HARBOUR 5K\r\nrows\r\n");
    const std::string out = dir.file("out");
    const auto given =
        run({kTool, "-q", "--frame", "modern", "--index", "--lang", "pt-BR", "-d", out, rpt});
    // Stops the test here on failure, since the files read next exist only if this run succeeded.
    ASSERT_EQ(given.status, 0) << given.err;
    EXPECT_NE(readFile(out + "/r.html").find("<html lang=\"pt-BR\">"), std::string::npos);
    EXPECT_NE(readFile(out + "/index.html").find("<html lang=\"pt-BR\">"), std::string::npos);
    const auto plain = run({kTool, "-o", "-", "--frame", "modern", rpt});
    EXPECT_NE(plain.out.find("<html lang=\"en\">"), std::string::npos);

    // A tag of another form, or one for a page that cannot carry it, is a usage error and
    // writes nothing.
    const std::vector<std::pair<std::vector<std::string>, std::string>> refused = {
        {{"--frame", "modern", "--lang", "en\" onload=\"x"}, "expected a language tag"},
        {{"--frame", "modern", "--lang", "english"}, "expected a language tag"},
        {{"--frame", "modern", "--lang", ""}, "expected a language tag"},
        {{"--lang", "fr"}, "--lang goes with --frame modern or --index"},
    };
    // The first tag holds a quote that would end the lang attribute early, and the last is well
    // formed but meant for the classic page, which takes none. The last option is the tag itself,
    // so it labels a failure.
    for (const auto& [options, message] : refused) {
        // The refused runs share one output path, so the single check after the loop covers them
        // all.
        std::vector<std::string> args = {kTool, "-o", dir.file("p.html")};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(rpt);
        const auto r = run(args);
        EXPECT_EQ(r.status, 2) << options.back();
        EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("p.html")));
}

TEST(Rpt2htmlIndex, NeverReplacesAReportOfTheRun) {
    enum class Index { HardLink, SymbolicLink, Report }; // what out/index.html is
    struct Case {
        const char* what;
        Index index;
        std::vector<std::string> args;
    };
    // In each case the index would land on out/index.html: through -d out, or because the only
    // page goes to out/p.html. That name already leads to a report of the run, directly or by a
    // link.
    const std::vector<Case> cases = {
        {"another name of a report", Index::HardLink, {"-d", "out", "a.rpt", "b.rpt"}},
        {"a link to a report", Index::SymbolicLink, {"-d", "out", "a.rpt", "b.rpt"}},
        {"the report itself", Index::Report, {"-o", "out/p.html", "out/index.html"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.index == Index::SymbolicLink && sys::nativePathStyle() == sys::PathStyle::Windows) {
            continue; // no symbolic links under Wine
        }
        // A new folder for each case, so that the link or file made for one is not in the way of
        // the next.
        TempDir dir;
        std::filesystem::create_directories(dir.file("out"));
        dir.write("a.rpt", "A\r\n");
        dir.write("b.rpt", "B\r\n");
        if (c.index == Index::HardLink) {
            std::filesystem::create_hard_link(dir.file("a.rpt"), dir.file("out/index.html"));
        } else if (c.index == Index::SymbolicLink) {
            // The target of a symbolic link is resolved from the folder that holds the link, so
            // "../a.rpt" leads from out to the report beside it.
            std::filesystem::create_symlink("../a.rpt", dir.file("out/index.html"));
        } else {
            dir.write("out/index.html", "A\r\n");
        }
        // -f permits replacing existing files, so the refusal can come only from the file being a
        // report.
        std::vector<std::string> args = {kTool, "--index", "-f"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // The paths in the cases are relative, so the tool has to run inside the temporary folder.
        const auto r = run(args, "", dir.path().string());
        EXPECT_EQ(r.status, 2);
        const std::string err = "rpt2html: --index would replace " +
                                sys::inFolder("out", "index.html") +
                                ", which is a report of this run\n";
        EXPECT_EQ(r.err.substr(0, err.size()), err);
        // Reading by this name works for all three cases: through either link it shows the content
        // of a.rpt, so the check fails whether the link was replaced or the report behind it
        // overwritten.
        EXPECT_EQ(readFile(dir.file("out/index.html")), "A\r\n");
    }
}
