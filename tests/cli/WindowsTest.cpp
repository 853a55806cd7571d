// rpt2html on Windows: Windows paths, names beyond the code page on the command line,
// byte-for-byte pages on standard output, the reasons Windows gives.

#include "cli/Tool.h"

#include "support/SystemText.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Résultats-Łódź: letters that no single Windows code page holds together.
const std::string kFolder = "R\xC3\xA9sultats-\xC5\x81\xC3\xB3\x64\xC5\xBA";
// The same name as kFolder in wide characters. Tests create the folder through this one and name
// it in arguments through the UTF-8 one, so the two must change together. The UTF-8 spelling
// writes its d as \x64, because a plain d after \xB3 would be read as a further hex digit.
const std::wstring kWideFolder = L"R\u00E9sultats-\u0141\u00F3d\u017A";
// The \xE9 is a single Windows-1252 byte; followed by a space it is not valid UTF-8.
const std::string kReport = "CLIFFTOP 5K\r\n 1 Ann\xE9 Smith\r\n";

// dir's path with backslashes only, as Windows users type it.
std::string windowsPath(const TempDir& dir, const std::string& name) {
    // The temp path and the name may hold slashes of either kind. Messages are compared with the
    // argument character for character, so the whole path is brought to one form here.
    std::string path = dir.file(name);
    for (char& c : path) {
        c = c == '/' ? '\\' : c;
    }
    return path;
}

TEST(Rpt2htmlWindows, ThePageGoesBesideTheReportInAFolderOfAnyName) {
    TempDir dir;
    std::filesystem::create_directory(dir.path() / kWideFolder);
    const std::string rpt = windowsPath(dir, kFolder + "\\week12.rpt");
    dir.write(kFolder + "/week12.rpt", kReport);
    // The order of the two calls matters: the plain one needs the page to be absent, and the one
    // with -f then replaces the page just written.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{kTool, rpt}, {kTool, "-f", rpt}}) {
        const auto r = run(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(readFile(dir.file(kFolder + "/week12.html")), pageOf(kReport));
    }
    // Without -f the page stays, and the message names it as given.
    const auto again = run({kTool, rpt});
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.err, "rpt2html: " + windowsPath(dir, kFolder + "\\week12.html") +
                             " already exists; use -f to replace it\n");
    // Into a folder named on the command line, the page under the report's own name.
    const auto into = run({kTool, "-d", windowsPath(dir, kFolder + "\\web"), rpt});
    // The test does not create the folder web, so this run has to. No -f is needed, as the new
    // folder holds no page yet.
    EXPECT_EQ(into.status, 0) << into.err;
    EXPECT_EQ(readFile(dir.file(kFolder + "/web/week12.html")), pageOf(kReport));
}

TEST(Rpt2htmlWindows, AMissingReportIsNamedWithTheSystemsReason) {
    TempDir dir;
    std::filesystem::create_directory(dir.path() / kWideFolder);
    // The folder exists, so the file is the only thing missing and the reason must be the one for
    // a file not found.
    const std::string missing = windowsPath(dir, kFolder + "\\week13.rpt");
    const auto r = run({kTool, missing});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "rpt2html: Cannot open file " + missing + ": " + noSuchFile() + "\n");
}

TEST(Rpt2htmlWindows, WildcardsAreExpandedAsAShellWould) {
    TempDir dir;
    std::filesystem::create_directory(dir.path() / kWideFolder);
    dir.write(kFolder + "/a.rpt", "A\r\n");
    // The upper-case extension must match *.rpt as well, and is replaced whole: the page is
    // b.html.
    dir.write(kFolder + "/b.RPT", "B\r\n");
    dir.write(kFolder + "/notes.txt", "not a report");
    const auto r = run({kTool, "-q", windowsPath(dir, kFolder + "\\*.rpt")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(dir.file(kFolder + "/a.html")), pageOf("A\r\n"));
    EXPECT_EQ(readFile(dir.file(kFolder + "/b.html")), pageOf("B\r\n"));
    // notes.txt lies in the same folder but does not fit the pattern, so it must leave no page.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / kWideFolder / "notes.html"));
    // An option's value is never a pattern, whatever files it would match.
    const std::string pattern = windowsPath(dir, kFolder + "\\*.rpt");
    // The first run has already written a.html, so -f is needed to get a page with the new title.
    const auto titled = run({kTool, "-q", "-f", "--frame", "modern", "--title", pattern,
                             windowsPath(dir, kFolder + "\\a.rpt")});
    EXPECT_EQ(titled.status, 0) << titled.err;
    // Only the end of the title is looked for, since the temp folder's path in front of it varies.
    // An expanded pattern would have lost the star.
    EXPECT_NE(readFile(dir.file(kFolder + "/a.html")).find("*.rpt</title>"), std::string::npos);
    // A pattern that matches nothing is named as typed, with the system's reason.
    const std::string none = windowsPath(dir, kFolder + "\\*.prn");
    const auto missed = run({kTool, none});
    EXPECT_EQ(missed.status, 1);
    // rfind with position 0 tests for a prefix. The system's reason after the colon is left open.
    EXPECT_EQ(missed.err.rfind("rpt2html: Cannot open file " + none + ": ", 0), 0u) << missed.err;
}

TEST(Rpt2htmlWindows, PagesDifferingOnlyInLetterCaseAreOnePage) {
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "east");
    std::filesystem::create_directory(dir.path() / "west");
    // The reports lie in separate folders, so both can exist; only with -d do their pages meet in
    // one folder, as week12.html and WEEK12.html, which Windows takes for one file.
    const std::string first = dir.write("east/week12.rpt", "EAST\r\n");
    const std::string second = dir.write("west/WEEK12.rpt", "WEST\r\n");
    const std::string out = windowsPath(dir, "out");
    // Even -f does not let one report of a run replace the page of another: it is meant for pages
    // left from before.
    const auto r = run({kTool, "-f", "-q", "-d", out, first, second});
    EXPECT_EQ(r.status, 1);
    // The page is named in the letter case of the second report, the one turned away.
    EXPECT_EQ(r.err, "rpt2html: " + out + "\\WEEK12.html is also the page of " + first + "; " +
                         second + " not converted\n");
    // The first report is still converted, although the run as a whole ends with status 1.
    EXPECT_EQ(readFile(dir.file("out/week12.html")), pageOf("EAST\r\n"));
}

TEST(Rpt2htmlWindows, TheIndexIsNoPageOfTheRunInAnyLetterCase) {
    TempDir dir;
    const std::string a = dir.write("a.rpt", "A\r\n");
    // Its page would be INDEX.html, the same file on Windows as the index.html that --index
    // writes.
    const std::string upper = dir.write("INDEX.rpt", "UPPER\r\n");
    const std::string out = windowsPath(dir, "out");
    const auto r = run({kTool, "--index", "-f", "-d", out, a, upper});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.rfind("rpt2html: --index would replace the page of " + upper + "\n", 0), 0u)
        << r.err;
    // The lookup ignores letter case too, so this also shows that no index was written.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "out" / "INDEX.html"));
}

TEST(Rpt2htmlWindows, ANameWithTrailingDotsIsTheFileWindowsOpens) {
    TempDir dir;
    dir.write("keep.rpt", kReport);
    // Windows drops trailing dots when it opens a file, so this opens keep.rpt. The page's name
    // must come from that file: with the dot taken as the extension, it would be keep.rpt.html.
    const auto r = run({kTool, windowsPath(dir, "keep.rpt.")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(dir.file("keep.html")), pageOf(kReport));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "keep.rpt.html"));
}

TEST(Rpt2htmlWindows, ADevicesNameIsRefusedAsTheDevice) {
    TempDir dir;
    const std::string rpt = dir.write("week12.rpt", kReport);
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    // A device's name counts with an extension, behind a folder path and in any letter case. The
    // message repeats the argument as given but writes the device in capitals.
    const std::vector<Case> cases = {
        {{"aux.rpt"},
         "rpt2html: Cannot open file aux.rpt: AUX is a device on Windows, not a file\n"},
        {{windowsPath(dir, "CON.rpt")},
         "rpt2html: Cannot open file " + windowsPath(dir, "CON.rpt") +
             ": CON is a device on Windows, not a file\n"},
        {{"-d", "con", rpt},
         "rpt2html: Cannot create folder con: CON is a device on Windows, not a "
         "folder\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {kTool};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = run(args, "", dir.path().string());
        // The exact status is left open here; the message is what tells the cases apart.
        EXPECT_NE(r.status, 0);
        EXPECT_EQ(r.err, c.err);
    }
    // The report in the last case is a good one, so a refused folder must not send its page beside
    // the report instead.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "week12.html"));
}

TEST(Rpt2htmlWindows, StandardInputAndOutputKeepEveryByte) {
    // No line break is added or taken away on the way through.
    const std::string report = "A\nB\r\nC\rD\x1A\r\n";
    const auto r = run({kTool, "-"}, report);
    EXPECT_EQ(r.status, 0) << r.err;
    // Lone LF and lone CR each become CRLF in the page's text. Streams in text mode would break
    // this: on input, Windows ends the data at \x1A, and on output it turns each LF into CRLF,
    // giving CR CR LF.
    EXPECT_EQ(r.out, pageOf("A\r\nB\r\nC\r\nD\x1A\r\n"));
}

TEST(Rpt2htmlWindows, WatchIsAUsageErrorHere) {
    TempDir dir;
    // The report exists and is readable, so the option alone can cause the refusal.
    const auto r = run({kTool, "--watch", dir.write("week12.rpt", kReport)});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.rfind("rpt2html: --watch is not available on Windows", 0), 0u) << r.err;
}

} // namespace
