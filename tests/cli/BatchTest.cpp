// Many reports in one run: pages, errors, collisions, folders and threads.

#include "cli/Tool.h"
#include "report/LineList.h"
#include "report/Page.h"
#include "system/Paths.h"

#include "support/SystemText.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <set>
#include <sstream>

namespace {

// Keeps the lines as a multiset, so messages compare equal in whatever order the threads print
// them, while a missing, torn or doubled line still shows. A last line counts the same with or
// without its newline.
std::multiset<std::string> linesOf(const std::string& text) {
    std::multiset<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        out.insert(line);
    }
    return out;
}

// Runs the tool with `cwd` as its working folder and nothing on standard input. Callers leave out
// kTool, which goes in front here, and may name reports relative to `cwd`.
RunResult runIn(const std::filesystem::path& cwd, std::vector<std::string> args) {
    args.insert(args.begin(), kTool);
    return run(args, "", sys::utf8Of(cwd));
}

// A results page of one race: a heading on each of `pages` pages of 20 lines.
std::string season(int race, int pages) {
    std::string text;
    for (int p = 1; p <= pages; ++p) {
        text += "\f       MILLBROOK WINTER SERIES - RACE " + std::to_string(race) + "\r\n";
        text += "Place Name                 Club          Time\r\n";
        text += "===== ==================== ============= =======\r\n";
        for (int i = 1; i <= 17; ++i) {
            // Places run on across pages: the first row of page 2 is (2 - 1) * 17 + 1 = 18. So the
            // rows differ from page to page while the heading repeats.
            const int place = (p - 1) * 17 + i;
            text += std::to_string(place) + "     Runner " + std::to_string(place * 7 % 101) +
                    "  Vale & Moor AC   " + std::to_string(30 + place % 20) + ":0" +
                    std::to_string(place % 10) + "\r\n";
        }
    }
    return text;
}

} // namespace

// Three runs share one folder, so the later ones meet pages already written. Without -f an
// existing page is kept and counts as a failure; with -f it is replaced; -q drops the summary but
// not the error.
TEST(Rpt2htmlBatch, OneFailingReportLeavesTheOthersWritten) {
    TempDir dir;
    dir.write("a.rpt", "A & B\r\n");
    dir.write("b.rpt", "line\n");
    dir.write("d.rpt", "new\r\n");
    dir.write("d.html", "old page");
    const auto r = runIn(dir.path(), {"a.rpt", "missing.rpt", "b.rpt", "d.rpt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(linesOf(r.err), linesOf("rpt2html: Cannot open file missing.rpt: " + noSuchFile() +
                                      "\n"
                                      "rpt2html: d.html already exists; use -f to replace it\n"
                                      "rpt2html: 2 pages written, 2 failed\n"));
    EXPECT_EQ(readFile(dir.file("a.html")), pageOf("A & B\r\n"));
    EXPECT_EQ(readFile(dir.file("b.html")), pageOf("line\r\n"));
    EXPECT_EQ(readFile(dir.file("d.html")), "old page");
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing.html")));

    const auto all = runIn(dir.path(), {"-f", "a.rpt", "b.rpt", "d.rpt"});
    EXPECT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(all.err, "rpt2html: 3 pages written, 0 failed\n");
    EXPECT_EQ(readFile(dir.file("d.html")), pageOf("new\r\n"));

    const auto quiet = runIn(dir.path(), {"-q", "-f", "a.rpt", "gone.rpt"});
    EXPECT_EQ(quiet.status, 1);
    EXPECT_EQ(quiet.err, "rpt2html: Cannot open file gone.rpt: " + noSuchFile() + "\n");
}

// In each case both reports would get the same page file. The one named first on the command line
// gets it and the later one is refused, whatever the number of threads.
TEST(Rpt2htmlBatch, TwoReportsNeverShareAPage) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string page;    // relative to the run's folder
        std::string kept;    // the report whose page it is
        std::string refused; // the later report
        // The error spells the page after the later report: ./x/w.rpt gives ./x/w.html, although
        // the page kept is x/w.html.
        std::string named;   // its page as the error names it
    };
    const std::vector<Case> cases = {
        {"one name in two cases", {"a.rpt", "a.RPT"}, "a.html", "a.rpt", "a.RPT", "a.html"},
        {"two folders into one",
         {"-d", "out", "x/w.rpt", "y/w.rpt"},
         "out/w.html",
         "x/w.rpt",
         "y/w.rpt",
         "out/w.html"},
        {"one report twice",
         {"x/w.rpt", "./x/w.rpt"},
         "x/w.html",
         "x/w.rpt",
         "./x/w.rpt",
         "./x/w.html"},
        {"a folder linked under another name",
         {"x/w.rpt", "link/w.rpt"},
         "x/w.html",
         "x/w.rpt",
         "link/w.rpt",
         "link/w.html"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        std::filesystem::create_directories(dir.path() / "x");
        std::filesystem::create_directories(dir.path() / "y");
        // The target is relative to the link's own folder, so link/w.rpt is x/w.rpt and both would
        // be converted to x/w.html.
        std::filesystem::create_directory_symlink("x", dir.path() / "link");
        dir.write("a.rpt", "lower\r\n");
        dir.write("a.RPT", "upper\r\n");
        dir.write("x/w.rpt", "from x\r\n");
        dir.write("y/w.rpt", "from y\r\n");
        // Both rounds use one folder, so the page from -j 1 is there when -j 2 starts, and -f is
        // needed to replace it. It also shows that -f does not let the later report overwrite the
        // earlier one's page.
        for (const char* jobs : {"1", "2"}) {
            std::vector<std::string> args = c.args;
            args.insert(args.begin(), {"-f", "-j", jobs});
            const auto r = runIn(dir.path(), args);
            EXPECT_EQ(r.status, 1) << c.what;
            EXPECT_EQ(r.err, "rpt2html: " + c.named + " is also the page of " + c.kept + "; " +
                                 c.refused + " not converted\nrpt2html: 1 page written, 1 failed\n")
                << c.what;
            EXPECT_EQ(readFile(dir.file(c.page)), pageOf(readFile(dir.file(c.kept)))) << c.what;
        }
    }
}

// Two clashes are told apart: a/y.html would become its own page, and a/y.rpt would overwrite
// a/y.html, which is a report to be read in the same run. Both are refused even with -f, and
// a/z.rpt is converted regardless.
TEST(Rpt2htmlBatch, NoPageReplacesAReportOfTheRun) {
    struct Case {
        const char* what;
        std::vector<std::string> reports;
        std::vector<std::string> errors;
    };
    const std::string mine = "rpt2html: the page a/y.html is the report itself; choose another "
                             "with -o";
    const std::string other =
        "rpt2html: the page a/y.html is a report of this run; a/y.rpt not converted";
    const std::vector<Case> cases = {
        {"the report first", {"a/y.rpt", "a/y.html", "a/z.rpt"}, {mine, other}},
        {"the page's own report first", {"a/y.html", "a/y.rpt", "a/z.rpt"}, {mine, other}},
        {"the report under another name", {"a/y.rpt", "a/link", "a/z.rpt"}, {other}},
    };
    for (const auto& c : cases) {
        TempDir dir;
        std::filesystem::create_directories(dir.path() / "a");
        dir.write("a/y.rpt", "report\r\n");
        dir.write("a/y.html", "other report\r\n");
        dir.write("a/z.rpt", "z\r\n");
        // A hard link is a second name for the same file, so comparing paths would not show that
        // a/y.rpt's page is the report a/link. That report's own page is a/link.html, which
        // clashes with nothing, hence the single error.
        std::filesystem::create_hard_link(dir.file("a/y.html"), dir.file("a/link"));
        std::vector<std::string> args = {"-f", "-j", "1"};
        args.insert(args.end(), c.reports.begin(), c.reports.end());
        const auto r = runIn(dir.path(), args);
        EXPECT_EQ(r.status, 1) << c.what;
        std::multiset<std::string> expected(c.errors.begin(), c.errors.end());
        // Each case has three reports, so the pages written are 3 minus the errors: two errors
        // give "1 page written, 2 failed", one gives "2 pages written, 1 failed".
        expected.insert("rpt2html: " + std::to_string(3 - c.errors.size()) + " page" +
                        (c.errors.size() == 2 ? "" : "s") + " written, " +
                        std::to_string(c.errors.size()) + " failed");
        EXPECT_EQ(linesOf(r.err), expected) << c.what;
        EXPECT_EQ(readFile(dir.file("a/y.html")), "other report\r\n") << c.what;
        EXPECT_EQ(readFile(dir.file("a/z.html")), pageOf("z\r\n")) << c.what;
    }
}

// With -d the page takes the report's file name without its folder, and only the last extension
// gives way to .html: r2.tar.rpt becomes r2.tar.html, and r3, which has none, becomes r3.html.
TEST(Rpt2htmlBatch, FolderTakesThePagesUnderTheirOwnNames) {
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "season.2026");
    dir.write("season.2026/r1.rpt", "one\r\n");
    dir.write("season.2026/r2.tar.rpt", "two\r\n");
    dir.write("r3", "three\r\n");
    // Neither out nor out/web exists yet, so the run has to create both. The closing slash must
    // make no difference to where the pages go.
    const auto r = runIn(dir.path(), {"-d", "out/web/", "season.2026/r1.rpt",
                                      "season.2026/r2.tar.rpt", dir.file("r3")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(dir.file("out/web/r1.html")), pageOf("one\r\n"));
    EXPECT_EQ(readFile(dir.file("out/web/r2.tar.html")), pageOf("two\r\n"));
    EXPECT_EQ(readFile(dir.file("out/web/r3.html")), pageOf("three\r\n"));
    EXPECT_FALSE(std::filesystem::exists(dir.file("season.2026/r1.html")));

    // One report with -d, and errors naming the page in the folder.
    const auto again = runIn(dir.path(), {"-d", "out/web", "season.2026/r1.rpt"});
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.err, "rpt2html: out/web/r1.html already exists; use -f to replace it\n");

    // A plain file stands where a folder is needed, so file/sub cannot be created. Only the start
    // of the message is compared, as the reason after it depends on the system.
    dir.write("file", "");
    const auto notFolder = runIn(dir.path(), {"-d", "file/sub", "season.2026/r1.rpt"});
    EXPECT_EQ(notFolder.status, 1);
    EXPECT_EQ(notFolder.err.rfind("rpt2html: Cannot create folder file/sub: ", 0), 0u)
        << notFolder.err;
}

// Converts the same reports with one thread and then with four. The pages of the first round are
// the reference for the second, so "1" must stay first in the loop.
TEST(Rpt2htmlBatch, PagesAreTheSameForAnyNumberOfThreads) {
    TempDir dir;
    std::vector<std::string> reports;
    for (int race = 1; race <= 12; ++race) {
        reports.push_back(
            dir.write("race" + std::to_string(race) + ".rpt", season(race, race + 1)));
    }
    // Failures among them: their error lines must come out whole.
    for (int k = 1; k <= 6; ++k) {
        reports.push_back(dir.file("absent-with-a-long-name-" + std::to_string(k) + ".rpt"));
    }
    std::multiset<std::string> expectedErr;
    for (int k = 1; k <= 6; ++k) {
        // The races fill slots 0 to 11, so absent report k is at 11 + k: k = 1 is slot 12 and k =
        // 6 is slot 17, the last.
        expectedErr.insert("rpt2html: Cannot open file " + reports[11 + k] + ": " + noSuchFile());
    }
    expectedErr.insert("rpt2html: 12 pages written, 6 failed");

    std::vector<std::string> pages1;
    for (const char* jobs : {"1", "4"}) {
        // Each round writes to its own folder, out1 or out4. In a shared one the second round
        // would be refused, since the pages would exist and no -f is given.
        const std::string out = dir.file(std::string("out") + jobs);
        std::vector<std::string> args = {kTool, "--auto-header", "-j", jobs, "-d", out};
        args.insert(args.end(), reports.begin(), reports.end());
        const auto r = run(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(linesOf(r.err), expectedErr) << r.err;
        for (int race = 1; race <= 12; ++race) {
            const std::string page = readFile(out + "/race" + std::to_string(race) + ".html");
            if (jobs[0] == '1') {
                pages1.push_back(page);
                // One heading left on each page.
                std::size_t copies = 0;
                for (auto at = page.find("MILLBROOK"); at != std::string::npos;
                     at = page.find("MILLBROOK", at + 1)) {
                    ++copies;
                }
                EXPECT_EQ(copies, 1u) << race;
            } else {
                EXPECT_EQ(page, pages1[static_cast<std::size_t>(race - 1)]) << race;
            }
        }
    }
}

// Each case must end as a usage error, status 2, with nothing on standard output. The reports
// named are not created here, and a missing report gives status 1 in the tests above, so status 2
// shows that the options are judged first.
TEST(Rpt2htmlBatch, OneReportOptionsRefuseSeveral) {
    const std::vector<std::vector<std::string>> cases = {
        {"-o", "p.html", "a.rpt", "b.rpt"},
        {"a.rpt", "-"},
        {"-d", "out", "-"},
        {"-o", "p.html", "-d", "out", "a.rpt"},
        {"-j", "0", "a.rpt"},
        {"-q", "--verbose", "a.rpt"},
        {"--auto-header", "--header-lines", "1-3", "a.rpt"},
        {"--auto-header", "--header-file", "h.txt", "a.rpt"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c;
        args.insert(args.begin(), kTool);
        const auto r = run(args);
        EXPECT_EQ(r.status, 2) << testing::PrintToString(c);
        EXPECT_NE(r.err.find("usage: rpt2html"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

// A season run again after one report changed: only that report is converted, its page
// replaced without -f; the other page stands untouched, and the index still lists it, with
// the time its page was written, last season.
TEST(Rpt2htmlBatch, UpdateConvertsOnlyTheReportsNewerThanTheirPages) {
    namespace fs = std::filesystem;
    TempDir dir;
    const std::string a = dir.write("a.rpt", "  SPRING RELAY\r\n1  Team Quill  12:01\r\n");
    const std::string b = dir.write("b.rpt", "  AUTUMN RELAY\r\n1  Team Fern   13:02\r\n");
    const std::string out = dir.file("out");
    ASSERT_EQ(run({kTool, "-q", "-d", out, "--index", a, b}).status, 0);

    // a's page made by hand, and newer than a: it must stand as it is. b changed after
    // its page was written.
    const auto now = fs::file_time_type::clock::now();
    using namespace std::chrono;
    const sys_seconds lastSeason{sys_days{year{2025} / June / 1} + hours{12}};
    // The temporary stream closes at the end of this statement, before the page's time is set
    // below; closing later could put the present time back. The page now holds only "kept", so the
    // index cannot take SPRING RELAY from it.
    std::ofstream(out + "/a.html") << "kept";
    fs::last_write_time(a, file_clock::from_sys(lastSeason - hours{1}));
    fs::last_write_time(out + "/a.html", file_clock::from_sys(lastSeason));
    const std::time_t written = system_clock::to_time_t(lastSeason);
    char shown[32];
    // The index shows local time, while lastSeason is noon in UTC, so the expected text has to go
    // through localtime.
    std::strftime(shown, sizeof shown, "%Y-%m-%d %H:%M", std::localtime(&written));
    const std::string changed = "  AUTUMN RELAY\r\n1  Team Fern   13:00\r\n";
    dir.write("b.rpt", changed);
    // Times are set by hand because files written moments apart may get equal ones. b is 50
    // seconds newer than its page but still in the past, so the page written in the first round
    // below is newer than b and the second round skips it.
    fs::last_write_time(b, now - std::chrono::seconds(10));
    fs::last_write_time(out + "/b.html", now - std::chrono::seconds(60));

    // The round with --index must come first: it converts b. The round without it then finds both
    // pages up to date, and index.html still holds what the first round wrote.
    for (const bool index : {true, false}) {
        std::vector<std::string> args = {kTool, "--update", "-d", out, a, b};
        if (index) {
            args.push_back("--index");
        }
        const auto r = run(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, index ? "rpt2html: 1 page written, 0 failed, 1 up to date\n"
                               : "rpt2html: 0 pages written, 0 failed, 2 up to date\n");
        EXPECT_EQ(readFile(out + "/a.html"), "kept");
        EXPECT_EQ(readFile(out + "/b.html"), pageOf(changed));
        const std::string indexPage = readFile(out + "/index.html");
        EXPECT_NE(indexPage.find("SPRING RELAY</a><span class=\"updated\">Updated <time "),
                  std::string::npos)
            << indexPage;
        if (index) {
            EXPECT_NE(indexPage.find(std::string(">") + shown + "</time>"), std::string::npos)
                << indexPage;
        }
        EXPECT_NE(indexPage.find("AUTUMN RELAY"), std::string::npos) << indexPage;
    }
}
