/*
 * Starts the built rpt2html as a child process and checks its exit status, what it prints and the
 * files it leaves behind. The status tells the kinds of outcome apart: 0 for success, 1 for a run
 * that failed, 2 for a command line that was refused. Expected pages come from passing pageOf the
 * text that should remain, so a case states which lines go and not the page's markup. Cases that
 * need a closed stream, a redirection or a size limit go through /bin/sh, with the program as $0.
 * Tests that need files make their own TempDir, so they share only the constant texts below and
 * can run in any order.
 */
#include "cli/Tool.h"
#include "report/LineList.h"
#include "report/Page.h"

#include "support/Child.h"
#include "support/TempDir.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::string kExample = std::string(EXAMPLES_DIR) + "/week12.rpt";

// A small two-page report: heading of three lines, on page 2 twice in a row.
const std::string kHead = joinLines({"CLIFFTOP 5K", "Place Name", "===== ===="});
const std::string kPage1 = kHead + joinLines({"1 Ada Brisk", "2 Ben Crag", "3 Cy Dune", "4 Di Elm",
                                              "5 Ed Fern", "6 Flo Gale", "7 Gus Holt", "8 Hal Ivy",
                                              "9 Ida Jute", "10 Jo Kerr", "11 Kit Lane"});
const std::string kReport =
    kPage1 + kHead + joinLines({"12 Lu Moss"}) + kHead + kHead + joinLines({"13 Mo Nash"});

} // namespace

// The dot inside the name shows that only the last extension is exchanged: race.2026.rpt gives
// race.2026.html, not race.html.
TEST(Rpt2html, WritesThePageBesideTheReport) {
    TempDir dir;
    const std::string rpt = dir.write("race.2026.rpt", kReport);
    const auto r = run({kTool, rpt});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(readFile(dir.file("race.2026.html")), pageOf(kReport)); // no option: nothing removed
}

TEST(Rpt2html, RemovesTheMarkedHeading) {
    TempDir dir;
    const std::string rpt = dir.write("r.rpt", kReport);
    // This heading has bare \n line ends and none after its last line, and it must still match the
    // report's heading.
    const std::string headerFile = dir.write("head.txt", "CLIFFTOP 5K\nPlace Name\n===== ====");
    const std::string allGone = kPage1 + joinLines({"12 Lu Moss", "13 Mo Nash"});
    // With --once one copy goes from each run of headings: the single one at 15-17 disappears, and
    // of the pair at 19-24 one stays. Without it all three repeats go, as in allGone.
    const std::string oneRun =
        kPage1 + joinLines({"12 Lu Moss"}) + kHead + joinLines({"13 Mo Nash"});
    struct Case {
        std::vector<std::string> args;
        std::string body;
        std::string in = {}; // standard input
    };
    const std::vector<Case> cases = {
        {{"-o", "-", "--header-lines", "1-3", rpt}, allGone},
        {{"-o", "-", "--header-file", headerFile, rpt}, allGone},
        {{"-o", "-", "--header-lines", "1-3", "--once", rpt}, oneRun},
        {{"-o", "-", "--header-lines", "4-4", rpt}, kReport}, // "1 Ada Brisk" recurs nowhere
        // Standard input's page goes to standard output without -o.
        {{"--header-lines", "1-3", "-"}, allGone, kReport},
        {{"-"}, "A & B\r\nC\r\n", "A & B\nC\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {kTool};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = run(args, c.in);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, pageOf(c.body)) << testing::PrintToString(c.args);
    }
}

TEST(Rpt2html, ConvertsTheExampleToOneHeading) {
    TempDir dir;
    const auto r = run({kTool, "--header-lines", "1-6", "-o", dir.file("week12.html"), kExample});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string page = readFile(dir.file("week12.html"));
    std::size_t copies = 0;
    // Searching on from at + 1 finds each further copy, so a heading left in on a later page
    // raises the count above 1.
    for (auto at = page.find("HARBOR LIGHTS 10K"); at != std::string::npos;
         at = page.find("HARBOR LIGHTS 10K", at + 1)) {
        ++copies;
    }
    EXPECT_EQ(copies, 1u);
    EXPECT_NE(page.find("Smith &amp; Sons RC"), std::string::npos);
    // The literal is split because a \x escape takes in all the hex digits that follow: unsplit,
    // the D and a of Dare would become part of the number. The byte 0x92 itself must reach the
    // page unchanged.
    EXPECT_NE(page.find("O\x92"
                        "Dare"),
              std::string::npos);
}

TEST(Rpt2html, NeverReplacesAPageUnasked) {
    TempDir dir;
    const std::string rpt = dir.write("r.rpt", "new\r\n");
    // The page is then given mode 0604, which an ordinary umask would hardly produce, so finding
    // it again after -f shows that it was carried over from the old page.
    const std::string page = dir.write("r.html", "old page");
    ::chmod(page.c_str(), 0604);
    auto r = run({kTool, rpt});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "rpt2html: " + page + " already exists; use -f to replace it\n");
    EXPECT_EQ(readFile(page), "old page");

    r = run({kTool, "-f", rpt});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(page), pageOf("new\r\n"));
    struct stat st {};
    ::stat(page.c_str(), &st);
    // The mask drops the file type bits and keeps the permissions along with the set-id and sticky
    // bits.
    EXPECT_EQ(st.st_mode & 07777, 0604u);
}

TEST(Rpt2html, ErrorsNameTheFileAndGiveTheReason) {
    TempDir dir;
    const std::string rpt = dir.write("r.rpt", "x\r\n");
    const std::string missing = dir.file("missing.rpt");
    const std::string noFolder = dir.file("none/p.html");
    const std::string folder = dir.path().string();
    struct Case {
        std::vector<std::string> args;
        std::string err;
        std::string in = {}; // standard input
    };
    // The cases whose page already exists pass -f, so that the refusal they get is the one under
    // test and not the one about replacing a page.
    const std::vector<Case> cases = {
        {{missing}, "rpt2html: Cannot open file " + missing + ": No such file or directory\n"},
        {{folder}, "rpt2html: Cannot open file " + folder + ": Is a directory\n"},
        // Opens as a regular file; reading where nothing is mapped fails.
        {{"-o", "-", "/proc/self/mem"},
         "rpt2html: Cannot read file /proc/self/mem: Input/output error\n"},
        {{"-o", noFolder, rpt},
         "rpt2html: Cannot create file " + noFolder + ": No such file or directory\n"},
        {{"-f", "-o", folder, rpt},
         "rpt2html: Cannot create file " + folder + ": Is a directory\n"},
        {{"-f", "-o", rpt, rpt},
         "rpt2html: the page " + rpt + " is the report itself; choose another with -o\n"},
        {{"--header-file", missing, "-o", "-", rpt},
         "rpt2html: heading file: Cannot open file " + missing + ": No such file or directory\n"},
        {{"--header-file", folder, "-o", "-", rpt},
         "rpt2html: heading file: Cannot open file " + folder + ": Is a directory\n"},
        {{"--header-lines", "2-9", "-o", "-", rpt},
         "rpt2html: header lines 2-9 lie beyond the end of " + rpt + " (1 line)\n"},
        {{"--header-lines", "1-3", "-"},
         "rpt2html: header lines 1-3 lie beyond the end of standard input (2 lines)\n",
         "CLIFFTOP 5K\nPlace Name\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {kTool};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = run(args, c.in);
        EXPECT_EQ(r.status, 1) << c.err;
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
    }
    // Matters most for the case with -f and the report as its own page: the refusal has to come
    // before the file is opened for writing, which would empty it.
    EXPECT_EQ(readFile(rpt), "x\r\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("none")));
}

TEST(Rpt2html, NeverReplacesTheReportOnStandardInput) {
    TempDir dir;
    const std::string rpt = dir.write("s.rpt", "x\r\n");
    const std::string link = dir.file("link.rpt");
    std::filesystem::create_hard_link(rpt, link);
    for (const std::string& page : {rpt, link}) {
        // The shell opens the report as standard input, so the program is told only "-" and never
        // the report's name. It has to recognise the file itself; through the hard link even the
        // two names differ.
        const auto r =
            run({"/bin/sh", "-c", "exec \"$0\" -f -o \"$1\" - < \"$2\"", kTool, page, rpt});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "rpt2html: the page " + page +
                             " is the report on standard input; choose another with -o\n");
        EXPECT_EQ(readFile(rpt), "x\r\n");
    }
}

TEST(Rpt2html, ControlBytesInANameAreShownEscaped) {
    TempDir dir;
    const std::string rpt = dir.write("r.rpt", "x\r\n");
    // A name that would set the terminal's title and colour, and break the line.
    const std::string name = dir.file("\x1b]0;owned\x07\x1b[31mred\nline\x7f.rpt");
    // A control byte is shown as ^ and the character whose code differs by 0x40: 0x1b gives ^[
    // (0x5b), 0x07 gives ^G (0x47), the newline 0x0a gives ^J (0x4a) and 0x7f gives ^? (0x3f).
    const std::string shown = dir.file("^[]0;owned^G^[[31mred^Jline^?.rpt");
    struct Case {
        std::vector<std::string> args;
        std::string err; // its first line
    };
    // The folder case asks for a folder below r.rpt, a regular file, so creating it is bound to
    // fail and the name appears in a message.
    const std::vector<Case> cases = {
        {{name}, "rpt2html: Cannot open file " + shown + ": No such file or directory"},
        {{"--header-file", name, rpt},
         "rpt2html: heading file: Cannot open file " + shown + ": No such file or directory"},
        {{"-d", rpt + "/\x1b[31mred", rpt},
         "rpt2html: Cannot create folder " + rpt + "/^[[31mred: "},
        {{"--bogus\x1b[2J", rpt}, "rpt2html: unknown option --bogus^[[2J"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {kTool};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = run(args);
        EXPECT_NE(r.status, 0);
        // Only the start is compared, since a reason or a hint may follow the name.
        EXPECT_EQ(r.err.substr(0, c.err.size()), c.err);
        // The newline is not in this set because the message itself ends with one; the ^J expected
        // in the name covers that byte.
        EXPECT_EQ(r.err.find_first_of("\x1b\x07\x7f"), std::string::npos) << r.err;
    }
    // The progress line names each report as it goes.
    const std::string onTerminal = runOnTerminal({kTool, "-j", "1", name, rpt});
    EXPECT_NE(onTerminal.find("rpt2html: 0/2 " + shown), std::string::npos) << onTerminal;
    // Escape sequences as such are allowed here, since the progress line clears itself with one.
    // Only ESC ], which could come from nothing but the report's name, must be absent.
    EXPECT_EQ(onTerminal.find("\x1b]"), std::string::npos) << onTerminal;
}

TEST(Rpt2html, NamesAndLinesThatWouldDriveATerminalAreShownEscapedEverywhere) {
    TempDir dir;
    // A name that would retitle the terminal, and one with C1 controls: 0x9D is an 8-bit
    // terminal's OSC, as a byte and as the character U+009D.
    const std::string osc = dir.write("\x1b]2;owned\x07.rpt", kReport);
    // The pieces are split so that the letters b and c do not join the \x escapes before them. The
    // name mixes a lone byte 0x9d, the two-byte character U+009B and a printable é.
    const std::string c1 = dir.write("a\x9d"
                                     "b\xc2\x9b"
                                     "c\xc3\xa9.rpt",
                                     kReport);
    const std::string oscShown = dir.file("^[]2;owned^G.rpt");
    // A C1 control is shown as M- and then the escape of its value less 0x80: 0x9d leaves 0x1d,
    // shown as ^], and U+009B leaves 0x1b, shown as ^[. The é is printable and stays as it is.
    const std::string c1Shown = dir.file("aM-^]bM-^[c\xc3\xa9.rpt");
    // A Windows-1252 report's unassigned byte 0x9D, and a UTF-8 report's U+009D.
    const std::string heading = "CLIFFTOP\x9d 5K\r\nPlace Name\r\n";
    const std::string utf8Heading = "\xc3\xa9 CLIFFTOP\xc2\x9d 5K\r\nPlace Name\r\n";
    std::string cp1252 = heading;
    std::string utf8 = utf8Heading;
    for (int i = 0; i < 20; ++i) {
        cp1252 += std::to_string(i) + " Ann Smith\r\n";
        utf8 += std::to_string(i) + " Ann Smith\r\n";
    }
    cp1252 += heading;
    utf8 += utf8Heading;
    dir.write("cp1252.rpt", cp1252);
    dir.write("utf8.rpt", utf8);
    struct Case {
        std::vector<std::string> args;
        std::string shown; // a line the output must hold
    };
    // The 15 in the first two cases is where kReport's heading first recurs, after 3 + 11 lines.
    const std::vector<Case> cases = {
        {{"--dry-run", "--header-lines", "1-3", osc}, oscShown + ": lines 15-17: marked heading"},
        {{"--dry-run", "--header-lines", "1-3", c1}, c1Shown + ":15: CLIFFTOP 5K"},
        {{"--dry-run", "--header-lines", "1-2", dir.file("cp1252.rpt")}, ":23: CLIFFTOPM-^] 5K"},
        {{"--dry-run", "--header-lines", "1-2", dir.file("utf8.rpt")},
         ":23: \xc3\xa9 CLIFFTOPM-^] 5K"},
        {{"-j", "1", c1, dir.file("missing\x9d.rpt")}, dir.file("missing") + "M-^].rpt"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {kTool};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = run(args);
        const std::string all = r.out + r.err;
        EXPECT_NE(all.find(c.shown), std::string::npos) << all;
        // Works byte by byte, so it catches a raw 0x9d both alone and as the second byte of
        // U+009D. The é that may appear is 0xc3 0xa9, which shares no byte with the set.
        EXPECT_EQ(all.find_first_of("\x1b\x07\x9b\x9d"), std::string::npos) << all;
    }
    // The index's folder, in the message that it exists already.
    const std::string out = dir.file("\x1b]2;web\x07");
    ASSERT_EQ(run({kTool, "-q", "--index", "-d", out, osc}).status, 0);
    // Converts a different report into the same folder, so its page is new there and index.html is
    // the only file in the way.
    const auto exists = run({kTool, "-q", "--index", "-d", out, c1});
    EXPECT_EQ(exists.status, 1);
    EXPECT_EQ(exists.err,
              "rpt2html: " +
                  dir.file("^[]2;web^G/index.html already exists; use -f to replace it\n"));
}

// Ctrl+C, or the system ending the run, while pages are being replaced: the pages in place
// are whole, and no temporary page is left beside them.
TEST(Rpt2html, AnInterruptedRunLeavesNoTemporaryPage) {
    TempDir dir;
    // The -f lets the same arguments serve all the rounds, though earlier rounds have already
    // replaced some pages.
    std::vector<std::string> args = {kTool, "-q", "-f", "-j", "2"};
    std::string report;
    for (int i = 0; i < 400; ++i) {
        report += std::to_string(i) + " Runner " + std::to_string(i * 7) + "   41:07\r\n";
    }
    for (int i = 0; i < 1500; ++i) {
        const std::string name = "r" + std::to_string(i);
        args.push_back(dir.write(name + ".rpt", report));
        dir.write(name + ".html", "old page");
    }
    for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig);
        Child child(args);
        // The delay depends on the signal's number, so the run is hit at different points: on
        // Linux 140 ms for SIGHUP (1), 180 ms for SIGINT (2) and 700 ms for SIGTERM (15).
        std::this_thread::sleep_for(std::chrono::milliseconds(100 + 40 * sig));
        child.signal(sig);
        child.wait();
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            const std::string name = entry.path().filename().string();
            // The test's own files all start with r, so a leading dot can only belong to a
            // temporary page.
            ASSERT_NE(name.front(), '.') << name;
            if (entry.path().extension() == ".html") {
                const std::string page = readFile(entry.path().string());
                // Either text is right, depending on how far this round or an earlier one got;
                // anything else is a page cut short. Comparing inside EXPECT_TRUE keeps whole
                // pages out of the failure message.
                EXPECT_TRUE(page == "old page" || page == pageOf(report)) << name;
            }
        }
    }
}

TEST(Rpt2html, TooLargeATextGivesTheLimit) {
    TempDir dir;
    // One byte over the limit: 128 << 20 is 134217728, and the file holds 134217729.
    const std::string big = dir.write("big.rpt", std::string((std::size_t{128} << 20) + 1, 'x'));
    const std::string rpt = dir.write("r.rpt", "x\r\n");
    const std::string limit = ": Text exceeds memo capacity: the limit is 128 MiB\n";
    auto r = run({kTool, "-o", "-", big});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "rpt2html: " + big + limit);
    r = run({kTool, "--header-file", big, "-o", "-", rpt});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "rpt2html: heading file: " + big + limit);
}

TEST(Rpt2html, AFullDiskLeavesNoPage) {
    TempDir dir;
    const std::string rpt = dir.write("r.rpt", std::string(200000, 'x'));
    const std::string page = dir.write("r.html", "old page");
    // A file-size limit makes the write stop short; the command must say so.
    const auto r = run({"/bin/sh", "-c", "ulimit -f 16 && exec \"$0\" -f \"$1\"", kTool, rpt});
    // Sixteen blocks are at most 16 KiB, whether the shell counts 512 or 1024 bytes to a block,
    // far less than the 200000 bytes of text. Passing the limit also raises SIGXFSZ, which by
    // default ends a process, so this status and message need the program to outlive that signal.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "rpt2html: " + page + ": Stream write error: File too large\n");
    EXPECT_EQ(readFile(page), "old page");
    // The report and its old page are the only two entries, so no partly written file remains.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);

    // Writing to /dev/full fails as on a disk with no room, which covers standard output, where
    // there is no old page to keep.
    const auto full = run({"/bin/sh", "-c", "exec \"$0\" -o - \"$1\" > /dev/full", kTool, rpt});
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, "rpt2html: standard output: Stream write error: No space left on device\n");
}

TEST(Rpt2html, AClosedStandardErrorNeverReachesAPage) {
    // Closed, its descriptor would go to the first file opened, and other reports'
    // errors into that page.
    TempDir dir;
    // 2>&- closes standard error before the program starts. Missing reports alternate with good
    // ones and two jobs run at once, so errors arise while pages are being written.
    std::vector<std::string> args = {"/bin/sh", "-c", "exec \"$0\" -j 2 \"$@\" 2>&-", kTool};
    for (int i = 0; i < 40; ++i) {
        args.push_back(dir.write("r" + std::to_string(i) + ".rpt", kReport));
        args.push_back(dir.file("missing" + std::to_string(i) + ".rpt"));
    }
    const auto r = run(args);
    EXPECT_EQ(r.status, 1);
    for (int i = 0; i < 40; ++i) {
        ASSERT_EQ(readFile(dir.file("r" + std::to_string(i) + ".html")), pageOf(kReport)) << i;
    }
}

TEST(Rpt2html, RefusesALinkPlantedInASharedFolder) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "giving a link to another user needs root";
    }
    TempDir dir;
    const std::string rpt = dir.write("r.rpt", "new\r\n");
    const std::string shared = dir.file("shared");
    std::filesystem::create_directory(shared);
    ::chmod(shared.c_str(), 01777);
    // Lies outside the shared folder, so the count of entries there covers only the link and
    // anything the program might leave.
    const std::string target = dir.write("private", "secret");
    const std::string link = shared + "/week.html";
    std::filesystem::create_symlink(target, link);
    const uid_t someoneElse = 65534;
    // lchown changes the owner of the link and not of the file it points to; only the link's owner
    // is what the program should object to.
    ASSERT_EQ(::lchown(link.c_str(), someoneElse, someoneElse), 0);

    auto r = run({kTool, "-f", "-o", link, rpt});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "rpt2html: Cannot create file " + link +
                         ": a symbolic link of another user's in a shared folder; not followed\n");
    EXPECT_EQ(readFile(target), "secret");
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(shared), {}), 1);

    // The user's own link there is followed, and stays a link.
    ASSERT_EQ(::lchown(link.c_str(), ::geteuid(), ::getegid()), 0);
    r = run({kTool, "-f", "-o", link, rpt});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(target), pageOf("new\r\n"));
    // Together with the check of the target, this shows that the page was written through the link
    // and did not take its place.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
}

TEST(Rpt2html, NumbersAreReadStrictly) {
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    // A sign, a leading space or a number far past 64 bits would get through or be clamped by the
    // C library's lenient parsing, and all must be refused. 1025 is just past the upper end of the
    // range. The overlong number counts as no number, not as one out of range.
    const std::vector<Case> cases = {
        {{"-j", "abc", "r.rpt"}, "abc: not a number"},
        {{"-j", "0", "r.rpt"}, "0: not in range 1 to 1024"},
        {{"-j", "1025", "r.rpt"}, "1025: not in range 1 to 1024"},
        {{"-j", "+2", "r.rpt"}, "+2: not a number"},
        {{"-j", "99999999999999999999999", "r.rpt"}, "99999999999999999999999: not a number"},
        {{"--header-lines", "3--5", "r.rpt"}, "expected FIRST-LAST"},
        {{"--header-lines", "3-+5", "r.rpt"}, "expected FIRST-LAST"},
        {{"--header-lines", " 3-5", "r.rpt"}, "expected FIRST-LAST"},
        {{"--header-lines", "3-99999999999999999999999", "r.rpt"}, "expected FIRST-LAST"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {kTool};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = run(args);
        // Status 2, not 1, shows that the option was refused as such, and not because r.rpt could
        // not be opened.
        EXPECT_EQ(r.status, 2) << c.says;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
}

TEST(Rpt2html, UsageHelpAndVersion) {
    struct Case {
        std::vector<std::string> args;
        int status;
    };
    // Line numbers count from 1 and a range must not run backwards, so 0-2 and 5-2 are refused; so
    // are a lone 3 and two ways of giving the heading at once.
    const std::vector<Case> cases = {
        {{}, 2},
        {{"--header-lines", "3", "r.rpt"}, 2},
        {{"--header-lines", "0-2", "r.rpt"}, 2},
        {{"--header-lines", "5-2", "r.rpt"}, 2},
        {{"--header-lines", "1-2", "--header-file", "h", "r.rpt"}, 2},
        {{"-o", "", "r.rpt"}, 2}, // not beside the report, as an empty name once did
        {{"--help"}, 0},
        {{"--version"}, 0},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {kTool};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = run(args);
        EXPECT_EQ(r.status, c.status) << testing::PrintToString(c.args);
        // A refused command line explains itself on standard error and leaves standard output
        // empty, so a pipe never receives usage text as a page. Help and version were asked for,
        // so they go to standard output.
        if (c.status == 2) {
            EXPECT_NE(r.err.find("usage: rpt2html"), std::string::npos) << r.err;
            EXPECT_EQ(r.out, "");
        } else {
            EXPECT_EQ(r.err, "");
            EXPECT_NE(r.out.find("rpt2html"), std::string::npos);
        }
    }
}
