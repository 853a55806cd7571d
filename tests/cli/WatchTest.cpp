// rpt2html --watch: pages that follow their reports as they are rewritten, dropped in and
// moved in, never from a report half-written, until a signal ends the watch cleanly.

#include "cli/Tool.h"

#include "support/Child.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <set>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A results report of `rows` rows, the rows numbered from `version` so each version differs.
std::string results(int version, int rows = 40) {
    std::string text = "       HOLLOWAY FELL RACE\r\nPlace Name           Time\r\n";
    for (int i = 1; i <= rows; ++i) {
        text += std::to_string(i) + "     Runner " + std::to_string(version * 1000 + i) + "   4" +
                std::to_string(i % 10) + ":0" + std::to_string(version % 10) + "\r\n";
    }
    return text;
}

// The folders of one watch: IN with the reports, OUT for the pages, and a place to write
// a report before it is moved in.
struct Race {
    TempDir dir;
    std::string in = dir.file("IN");
    std::string out = dir.file("OUT");
    std::string staging = dir.file("staging");
    Race() {
        fs::create_directories(in);
        fs::create_directories(staging);
    }
    std::string inFile(const std::string& name) const { return in + "/" + name; }
    std::string page(const std::string& name) const { return out + "/" + name; }

    // Writes the report elsewhere and moves it in whole.
    void moveIn(const std::string& name, const std::string& text) const {
        const std::string staged = staging + "/" + name;
        std::ofstream(staged, std::ios::binary) << text;
        fs::rename(staged, inFile(name));
    }
    void writeIn(const std::string& name, const std::string& text) const {
        std::ofstream(inFile(name), std::ios::binary) << text;
    }
};

std::unique_ptr<Child> startWatch(std::vector<std::string> args) {
    args.insert(args.begin(), {kTool, "--watch"});
    auto child = std::make_unique<Child>(args);
    EXPECT_TRUE(child->waitForErr("; Ctrl+C stops")) << child->err;
    return child;
}

// The line rpt2html prints once a report's page is in place.
std::string converted(const std::string& report) {
    return " " + report + " -> ";
}

} // namespace

TEST(Rpt2htmlWatch, ReportsMovedInWrittenInAndRewrittenEachGetTheirPage) {
    Race race;
    race.writeIn("a.rpt", results(1));
    auto watch = startWatch({"-d", race.out, race.in});
    EXPECT_EQ(readFile(race.page("a.html")), pageOf(results(1)));

    race.moveIn("b.rpt", results(2));
    ASSERT_TRUE(watch->waitForErr(converted(race.inFile("b.rpt")))) << watch->err;
    EXPECT_EQ(readFile(race.page("b.html")), pageOf(results(2)));

    race.writeIn("C.RPT", results(3)); // any letter case
    ASSERT_TRUE(watch->waitForErr(converted(race.inFile("C.RPT")))) << watch->err;
    EXPECT_EQ(readFile(race.page("C.html")), pageOf(results(3)));

    race.writeIn("a.rpt", results(4)); // its own page, replaced without -f
    ASSERT_TRUE(watch->waitForErr(converted(race.inFile("a.rpt")), 2)) << watch->err;
    EXPECT_EQ(readFile(race.page("a.html")), pageOf(results(4)));

    // Not reports of the folder: another extension, and a report below it.
    race.writeIn("notes.txt", "x\r\n");
    fs::create_directories(race.inFile("old"));
    race.writeIn("old/d.rpt", results(5));
    race.moveIn("e.rpt", results(6)); // converted after them: they have been seen
    ASSERT_TRUE(watch->waitForErr(converted(race.inFile("e.rpt")))) << watch->err;
    EXPECT_FALSE(fs::exists(race.page("notes.html")));
    EXPECT_FALSE(fs::exists(race.page("d.html")));

    watch->signal(SIGINT);
    EXPECT_EQ(watch->wait(), 0) << watch->err;
    EXPECT_EQ(watch->count("rpt2html: "), watch->count("\n"));
}

TEST(Rpt2htmlWatch, AReportWrittenInTwoHalvesNeverGivesAHalfPage) {
    Race race;
    const std::string first = results(1);
    const std::string second = results(2, 400);
    race.writeIn("a.rpt", first);
    auto watch = startWatch({"-d", race.out, race.in});

    // Every version of the page a reader could load, seen from start to end.
    std::atomic<bool> reading{true};
    std::set<std::string> seen;
    std::thread reader([&] {
        while (reading) {
            seen.insert(readFile(race.page("a.html")));
        }
    });

    {
        std::ofstream writer(race.inFile("a.rpt"), std::ios::binary | std::ios::trunc);
        writer << second.substr(0, second.size() / 2) << std::flush;
        // Another report dropped in and converted: the watch has seen all before it.
        race.moveIn("b.rpt", results(3));
        ASSERT_TRUE(watch->waitForErr(converted(race.inFile("b.rpt")))) << watch->err;
        EXPECT_EQ(readFile(race.page("a.html")), pageOf(first));
        writer << second.substr(second.size() / 2);
    }
    ASSERT_TRUE(watch->waitForErr(converted(race.inFile("a.rpt")), 2)) << watch->err;
    reading = false;
    reader.join();
    EXPECT_EQ(readFile(race.page("a.html")), pageOf(second));
    seen.erase(pageOf(first));
    seen.erase(pageOf(second));
    EXPECT_TRUE(seen.empty()) << seen.size() << " other versions, the first:\n" << *seen.begin();

    watch->signal(SIGTERM);
    EXPECT_EQ(watch->wait(), 0) << watch->err;
}

TEST(Rpt2htmlWatch, AReportOpenForWritingAtTheStartWaitsForItsClose) {
    Race race;
    const std::string text = results(1);
    // Close-on-exec, as any writer's own descriptor: the watch must not share it.
    const int writer =
        ::open(race.inFile("a.rpt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::write(writer, text.data(), 100), 100);
    Child watch({kTool, "--watch", "-d", race.out, race.in});
    ASSERT_TRUE(watch.waitForErr("a.rpt is open for writing")) << watch.err;
    EXPECT_FALSE(fs::exists(race.page("a.html")));

    const auto rest = static_cast<ssize_t>(text.size() - 100);
    ASSERT_EQ(::write(writer, text.data() + 100, text.size() - 100), rest);
    ::close(writer);
    ASSERT_TRUE(watch.waitForErr(converted(race.inFile("a.rpt")))) << watch.err;
    EXPECT_EQ(readFile(race.page("a.html")), pageOf(text));
    watch.signal(SIGINT);
    EXPECT_EQ(watch.wait(), 0);
}

TEST(Rpt2htmlWatch, ASignalEndsTheWatchWithEveryPageWholeAndNoTemporaryFile) {
    for (const int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(sig);
        Race race;
        auto watch = startWatch({"--auto-header", "--frame", "modern", "-d", race.out, race.in});
        // Large reports dropped in, the signal sent while they are being converted.
        const std::string big = results(7, 20000);
        for (int i = 0; i < 5; ++i) {
            race.moveIn("r" + std::to_string(i) + ".rpt", big);
        }
        ASSERT_TRUE(watch->waitForErr(" -> ")) << watch->err;
        watch->signal(sig);
        EXPECT_EQ(watch->wait(), 0) << watch->err;

        std::string expected;
        for (const auto& entry : fs::directory_iterator(race.out)) {
            const std::string name = entry.path().filename().string();
            EXPECT_EQ(entry.path().extension(), ".html") << name;
            if (expected.empty()) {
                expected = readFile(entry.path().string());
            }
            EXPECT_EQ(readFile(entry.path().string()), expected) << name;
        }
        EXPECT_NE(expected.find("</html>"), std::string::npos);
    }
}

TEST(Rpt2htmlWatch, PollingConvertsAReportOnceItHasStayedTheSame) {
    Race race;
    race.writeIn("a.rpt", results(1));
    auto watch = startWatch({"--poll", "0.05", "-d", race.out, race.in});
    EXPECT_NE(watch->err.find("looking every 0.05 s"), std::string::npos) << watch->err;
    EXPECT_EQ(readFile(race.page("a.html")), pageOf(results(1)));

    race.writeIn("a.rpt", results(2, 50));
    ASSERT_TRUE(watch->waitForErr(converted(race.inFile("a.rpt")), 2)) << watch->err;
    EXPECT_EQ(readFile(race.page("a.html")), pageOf(results(2, 50)));

    race.moveIn("b.Rpt", results(3));
    ASSERT_TRUE(watch->waitForErr(converted(race.inFile("b.Rpt")))) << watch->err;
    EXPECT_EQ(readFile(race.page("b.html")), pageOf(results(3)));

    watch->signal(SIGINT);
    EXPECT_EQ(watch->wait(), 0) << watch->err;
}

TEST(Rpt2htmlWatch, AReportThatCannotBeReadIsToldAndTheWatchGoesOn) {
    for (const bool polling : {false, true}) {
        SCOPED_TRACE(polling);
        Race race;
        std::vector<std::string> args = {"-d", race.out, race.in};
        if (polling) {
            args.insert(args.begin(), {"--poll", "0.05"});
        }
        auto watch = startWatch(args);
        // A link to nothing: it cannot be opened, even by root.
        fs::create_symlink(race.dir.file("nowhere"), race.staging + "/lost.rpt");
        fs::rename(race.staging + "/lost.rpt", race.inFile("lost.rpt"));
        if (!polling) { // polling sees no file there
            ASSERT_TRUE(watch->waitForErr("Cannot open file " + race.inFile("lost.rpt")))
                << watch->err;
        }
        race.moveIn("b.rpt", results(2));
        ASSERT_TRUE(watch->waitForErr(converted(race.inFile("b.rpt")))) << watch->err;
        EXPECT_EQ(readFile(race.page("b.html")), pageOf(results(2)));
        watch->signal(SIGINT);
        EXPECT_EQ(watch->wait(), 0) << watch->err;
    }
}

TEST(Rpt2htmlWatch, NoLinkIsFollowedOutOfTheWatchedFolder) {
    for (const bool polling : {false, true}) {
        SCOPED_TRACE(polling);
        Race race;
        const std::string secret = race.dir.write("private.txt", "not for the web\r\n");
        race.writeIn("a.rpt", results(1));
        fs::create_directories(race.inFile("old"));
        race.writeIn("old/b.txt", results(2));
        // Out of the folder, at the start and dropped in later; into it, and below it.
        fs::create_symlink(secret, race.inFile("x.rpt"));
        fs::create_symlink("a.rpt", race.inFile("same.rpt"));
        fs::create_symlink("old/b.txt", race.inFile("below.rpt"));
        std::vector<std::string> args = {"-d", race.out, race.in};
        if (polling) {
            args.insert(args.begin(), {"--poll", "0.05"});
        }
        auto watch = startWatch(args);
        const std::string refused = ": a link out of the watched folder; not followed";
        EXPECT_NE(watch->err.find(race.inFile("x.rpt") + refused), std::string::npos) << watch->err;
        EXPECT_EQ(readFile(race.page("same.html")), pageOf(results(1)));
        EXPECT_EQ(readFile(race.page("below.html")), pageOf(results(2)));
        fs::create_symlink("../private.txt", race.staging + "/y.rpt");
        fs::rename(race.staging + "/y.rpt", race.inFile("y.rpt"));
        ASSERT_TRUE(watch->waitForErr(race.inFile("y.rpt") + refused)) << watch->err;
        watch->signal(SIGINT);
        EXPECT_EQ(watch->wait(), 0) << watch->err;
        EXPECT_FALSE(fs::exists(race.page("x.html")));
        EXPECT_FALSE(fs::exists(race.page("y.html")));
    }
    // A report named on the command line is the user's choice: its link is followed.
    Race race;
    fs::create_symlink(race.dir.write("elsewhere.rpt", results(3)), race.inFile("named.rpt"));
    auto watch = startWatch({"-d", race.out, race.inFile("named.rpt")});
    EXPECT_EQ(readFile(race.page("named.html")), pageOf(results(3)));
    watch->signal(SIGINT);
    EXPECT_EQ(watch->wait(), 0) << watch->err;
}

TEST(Rpt2htmlWatch, APageThatWasThereBeforeIsReplacedOnlyWithForce) {
    for (const bool force : {false, true}) {
        SCOPED_TRACE(force);
        Race race;
        race.writeIn("a.rpt", results(1));
        fs::create_directories(race.out);
        std::ofstream(race.page("a.html")) << "the publisher's own page";
        std::vector<std::string> args = {"-d", race.out, race.inFile("a.rpt")};
        if (force) {
            args.insert(args.begin(), "-f");
        }
        auto watch = startWatch(args);
        race.writeIn("a.rpt", results(2));
        ASSERT_TRUE(watch->waitForErr(race.inFile("a.rpt"), 2)) << watch->err;
        EXPECT_EQ(readFile(race.page("a.html")),
                  force ? pageOf(results(2)) : "the publisher's own page");
        EXPECT_EQ(watch->count("already exists; use -f to replace it"), force ? 0u : 2u)
            << watch->err;
        watch->signal(SIGINT);
        EXPECT_EQ(watch->wait(), 0) << watch->err;
    }
}

TEST(Rpt2htmlWatch, TheLinesSayWhenWhatAndHowManyHeadingsWent) {
    Race race;
    race.writeIn("a.rpt", "HEAD\r\nrow 1\r\nHEAD\r\nrow 2\r\nHEAD\r\nrow 3\r\n");
    const std::string page = race.dir.file("live.html");
    auto watch = startWatch({"--header-lines", "1-1", "-o", page, race.inFile("a.rpt")});
    // A copy on line 3 is above the first line a copy may start on: none of them goes.
    EXPECT_NE(watch->err.find(race.inFile("a.rpt") + " -> " + page +
                              ", 0 copies of the heading removed\n"),
              std::string::npos)
        << watch->err;
    std::string text = "HEAD\r\n";
    for (int i = 0; i < 20; ++i) {
        text += "row\r\n";
    }
    race.writeIn("a.rpt", text + "HEAD\r\nrow\r\n");
    ASSERT_TRUE(watch->waitForErr(", 1 copy of the heading removed\n")) << watch->err;
    // Each line starts with the time of day.
    const std::size_t at = watch->err.rfind("rpt2html: ");
    EXPECT_EQ(watch->err.substr(at + 12, 1), ":");
    EXPECT_EQ(watch->err.substr(at + 15, 1), ":");
    watch->signal(SIGINT);
    EXPECT_EQ(watch->wait(), 0) << watch->err;
}

// The links of an index, in their order.
std::vector<std::string> linksIn(const std::string& index) {
    std::vector<std::string> links;
    const std::string start = "<li><a href=\"";
    for (std::size_t at = index.find(start); at != std::string::npos;
         at = index.find(start, at + 1)) {
        const std::size_t from = at + start.size();
        links.push_back(index.substr(from, index.find('"', from) - from));
    }
    return links;
}

// With --index the watch keeps index.html current as reports appear, in the order of the
// pages' names, each with when its page was written; with --refresh it reloads, and the
// pages show their Updated line.
TEST(Rpt2htmlWatch, TheIndexFollowsTheReportsAsTheyAppear) {
    Race race;
    race.writeIn("heat2.rpt", results(2));
    const std::string index = race.page("index.html");
    auto watch =
        startWatch({"--index", "--frame", "modern", "--refresh", "30", "-d", race.out, race.in});
    EXPECT_EQ(linksIn(readFile(index)), std::vector<std::string>{"heat2.html"});
    EXPECT_NE(readFile(index).find("every = 30000"), std::string::npos);
    EXPECT_NE(readFile(index).find("HOLLOWAY FELL RACE</a><span class=\"updated\">Updated <time"),
              std::string::npos)
        << readFile(index);
    EXPECT_NE(readFile(race.page("heat2.html")).find("<p id=\"updated\" class=\"updated\">"),
              std::string::npos);

    race.moveIn("heat1.rpt", results(1));
    race.moveIn("heat3.rpt", results(3));
    EXPECT_TRUE(waitUntil([&] { return linksIn(readFile(index)).size() == 3; })) << watch->err;
    EXPECT_EQ(linksIn(readFile(index)),
              (std::vector<std::string>{"heat1.html", "heat2.html", "heat3.html"}));
    // A report rewritten keeps its one place.
    race.moveIn("heat1.rpt", results(4));
    ASSERT_TRUE(watch->waitForErr(converted(race.inFile("heat1.rpt")), 2)) << watch->err;
    EXPECT_EQ(linksIn(readFile(index)),
              (std::vector<std::string>{"heat1.html", "heat2.html", "heat3.html"}));
    watch->signal(SIGTERM);
    EXPECT_EQ(watch->wait(), 0) << watch->err;

    // The index there now was not this watch's: replaced only with -f.
    const auto again = run({kTool, "--watch", "--index", "-d", race.out, race.in});
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.err.find(index + " already exists; use -f to replace it"), std::string::npos)
        << again.err;
}

TEST(Rpt2htmlWatch, WhatTheWatchCannotTakeIsAUsageError) {
    TempDir dir;
    const std::string report = dir.write("a.rpt", "x\r\n");
    std::filesystem::create_directories(dir.file("b"));
    const std::string elsewhere = dir.write("b/b.rpt", "x\r\n");
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"--watch", "-"}, "standard input cannot be watched"},
        {{"--poll", "1", report}, "--poll goes with --watch"},
        {{"--watch", "--index", report, elsewhere},
         "--index needs -d DIR, or pages that all go to one folder"},
        {{"--watch", "--dry-run", "--auto-header", report}, "--dry-run does not go with --watch"},
        {{"--watch", "--poll", "soon", report}, "not a number of seconds"},
        {{"--watch", "--poll", "0", report}, "not in range"},
        {{"--refresh", "10", report}, "--refresh goes with --frame modern"},
        {{"--refresh", "10", "--frame", "classic", report}, "--refresh goes with"},
        {{"--refresh", "0", "--frame", "modern", report}, "not in range 1 to 86400"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), kTool);
        const auto r = run(args);
        EXPECT_EQ(r.status, 2) << c.says;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    // A folder's pages cannot all be one page.
    const auto r = run({kTool, "--watch", "-o", dir.file("x.html"), dir.path().string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("is a folder: use -d"), std::string::npos) << r.err;
}
