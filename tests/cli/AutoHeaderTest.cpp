// --auto-header on small multi-page reports laid out as timing programs print them.

#include "cli/Tool.h"
#include "report/LineList.h"
#include "report/Page.h"

#include "support/TempDir.h"
#include "support/Text.h"

#include <gtest/gtest.h>

namespace {

// Result rows `from` to `to`, invented runners.
Lines rows(int from, int to) {
    // The place picks the first name by its remainder on 10 and the last name by its remainder on
    // 8, so a pair of names comes round again after 40 places. Place 1 gives "    1 Bram Brackley
    // M30   38:11", from 20 + 1 * 10, 38 + 1 / 4 and 10 + 1. Each row holds its own place, so rows
    // add no repeated lines that could pass for a heading.
    static const char* first[] = {"Ada",  "Bram", "Cleo", "Dov",  "Esme",
                                  "Fenn", "Gwen", "Hugo", "Isla", "Jory"};
    static const char* last[] = {"Ashdown",  "Brackley", "Cordwell", "Dunmore",
                                 "Elsworth", "Fairley",  "Gorse",    "Hartwell"};
    Lines out;
    for (int p = from; p <= to; ++p) {
        std::string name = std::string(first[p % 10]) + " " + last[p % 8];
        // Pads to the width of the name column. A longer name would be cut, but the longest pair
        // takes 13 characters.
        name.resize(20, ' ');
        // The blanks bring the place to five characters for places 1 to 999, under the "=====" of
        // kColumns.
        out.push_back((p < 10    ? "    "
                       : p < 100 ? "   "
                                 : "  ") +
                      std::to_string(p) + " " + name + " M" + std::to_string(20 + p % 5 * 10) +
                      "   " + std::to_string(38 + p / 4) + ":" + std::to_string(10 + p % 50));
    }
    return out;
}

const std::string kTitle = "                 RIVERSIDE 10K ROAD RACE";
const Lines kColumns = {"Place Name                 Div   Time",
                        "===== ==================== ===== ======="};
// Four lines: title, blank and two column lines. The line numbers expected below rest on this
// count. It must stay after kTitle and kColumns, because constants in one source file are
// initialized in the order they are defined.
const Lines kHead = Lines{kTitle, ""} + kColumns;

// Has the four-line shape of kHead, but the title changes with the page number, so only the blank
// and the column lines recur unchanged.
Lines titled(int page) {
    return Lines{"RIVERSIDE 10K ROAD RACE                       Page " + std::to_string(page), ""} +
           kColumns;
}

// `expected` is the report text as it should read after removal, not HTML; the test turns it into
// a page with pageOf.
struct Case {
    const char* what;
    Lines report;
    Lines expected;
    std::string verbose; // after "rpt2html: REPORT: "
};

std::vector<Case> cases() {
    const Lines ff = {"\f"};
    // Here the form feed shares the title's line, so a copy stays at four lines and page 2 opens
    // at 45. The verbose text shows the character as ^L.
    const Lines ffHead = Lines{"\f" + kTitle, ""} + kColumns;
    const Lines indented = Lines{"      RIVERSIDE 10K ROAD RACE", ""} + kColumns;
    // With a page number in the title, the heading reported is just the two column lines, 47-48,
    // but a copy still counts four lines: the numbered title and the blank below it go too.
    return {
        {"a heading on each page",
         kHead + rows(1, 40) + kHead + rows(41, 80) + kHead + rows(81, 88), kHead + rows(1, 88),
         "page heading lines 45-48 on page 2 (lines 1-4 on page 1); 2 later copies of 4 lines "
         "removed: " +
             kTitle + "; pages shown by the report's opening lines printed again, lines 1, 45, 89"},
        {"page 1 indents its title differently",
         indented + rows(1, 40) + kHead + rows(41, 80) + kHead + rows(81, 88),
         indented + rows(1, 88),
         "page heading lines 45-48 on page 2 (lines 1-4 on page 1); 2 later copies of 4 lines "
         "removed: " +
             kTitle + "; pages shown by the report's opening lines printed again, lines 1, 45, 89"},
        {"a page number in the title line",
         titled(1) + rows(1, 40) + titled(2) + rows(41, 80) + titled(3) + rows(81, 84),
         titled(1) + rows(1, 84),
         "page heading lines 47-48 on page 2 (lines 3-4 on page 1), page number line 45; 2 "
         "later copies of 4 lines removed: " +
             kColumns[0] + "; pages shown by page number \"Page N\", lines 1, 45, 89"},
        {"a page-number line above the heading",
         Lines{"Page 1"} + kHead + rows(1, 40) + Lines{"Page 2"} + kHead + rows(41, 52),
         Lines{"Page 1"} + kHead + rows(1, 52),
         "page heading lines 47-50 on page 2 (lines 2-5 on page 1), page number line 46; 1 "
         "later copy of 5 lines removed: " +
             kTitle + "; pages shown by page number \"Page N\", lines 1, 46"},
        {"a form feed starting each title", ffHead + rows(1, 40) + ffHead + rows(41, 52),
         ffHead + rows(1, 52),
         "page heading lines 45-48 on page 2 (lines 1-4 on page 1); 1 later copy of 4 lines "
         "removed: ^L" +
             kTitle + "; pages shown by form feeds, lines 1, 45"},
        {"a form feed on its own line before each page",
         ff + kHead + rows(1, 40) + ff + kHead + rows(41, 80) + ff + kHead + rows(81, 84),
         ff + kHead + rows(1, 84),
         "page heading lines 47-50 on page 2 (lines 2-5 on page 1); 2 later copies of 5 lines "
         "removed: " +
             kTitle + "; pages shown by form feeds, lines 1, 46, 91"},
    };
}

} // namespace

// Compares the whole of both output streams, so an extra message fails the test as surely as a
// wrong page.
TEST(Rpt2htmlAutoHeader, RemovesTheHeadingItFinds) {
    TempDir dir;
    for (const auto& c : cases()) {
        const std::string rpt = dir.write("r.rpt", joinLines(c.report));
        // From a file, and from standard input with the page on standard output.
        const std::vector<std::pair<std::vector<std::string>, std::string>> ways = {
            {{"-o", "-", rpt}, rpt},
            {{"-"}, "standard input"},
        };
        for (const auto& [args, name] : ways) {
            std::vector<std::string> command = {kTool, "--auto-header", "--verbose"};
            command.insert(command.end(), args.begin(), args.end());
            // Only the second way ends in "-". The first gets empty input, so its text can come
            // from nowhere but the file.
            const auto r = run(command, args.back() == "-" ? joinLines(c.report) : "");
            EXPECT_EQ(r.status, 0) << c.what << r.err;
            EXPECT_EQ(r.out, pageOf(joinLines(c.expected))) << c.what << " from " << name;
            EXPECT_EQ(r.err, "rpt2html: " + name +
                                 ": encoding windows-1252 (plain ASCII)\nrpt2html: " + name + ": " +
                                 c.verbose + "\n")
                << c.what;
        }
    }
}

// Converting reports of several pages with no heading option keeps their headings, as
// always; the run says so once, and how to remove them, whether the page is made as the
// report is read or from the report loaded (a frame).
TEST(Rpt2htmlAutoHeader, KeptHeadingsAreToldOnceARun) {
    // Both reports have the same pages, so either could cause the note; the run must still give it
    // once, naming the first.
    TempDir dir;
    const std::string paged = readFile(EXAMPLES_DIR "/week12.rpt");
    const std::string a = dir.write("a.rpt", paged);
    const std::string b = dir.write("b.rpt", paged);
    const std::string single = dir.write("c.rpt", "HARBOUR 5K\r\n1 Ada Crag\r\n\f\r\n");
    const std::string note = " pages were kept; --auto-header removes them\n";
    for (const std::string frame : {"classic", "modern"}) {
        // With one job the reports are taken in order, so the note can be expected to name `a`.
        // The second frame writes to the same folder as the first and needs -f to replace its
        // pages.
        const auto r = run({kTool, "-j", "1", "-f", "--frame", frame, "-d", dir.file("out"), a, b});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find("rpt2html: " + a + ": the headings of its 5" + note),
                  std::string::npos)
            << frame << r.err;
        // Equal first and last positions mean the note does not occur twice; the check before this
        // one shows that it occurs at all.
        EXPECT_EQ(r.err.find(note), r.err.rfind(note)) << r.err;
    }
    // Being quiet, searching for the heading and marking it by hand must each silence the note.
    // The first element spells out its type so that the list's type can be deduced; the others can
    // then be plain braces.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-q"}, {"--auto-header"}, {"--header-lines=1-6"}}) {
        std::vector<std::string> command{kTool, "-f", "-d", dir.file("out"), a, b};
        command.insert(command.begin() + 1, args.begin(), args.end());
        const auto other = run(command);
        EXPECT_EQ(other.err.find(note), std::string::npos) << args[0] << other.err;
    }
    // One page, a form feed at its end: nothing to say.
    EXPECT_EQ(run({kTool, "-f", "-d", dir.file("out"), single}).err, "");
}

// Finding no heading is not a failure: the status stays 0, the page holds every line, and a
// warning tells that nothing was removed.
TEST(Rpt2htmlAutoHeader, WithoutARepeatedHeadingConvertsWholeAndWarns) {
    Lines notes;
    for (int k = 1; k <= 15; ++k) {
        notes.push_back("Note " + std::to_string(k) + ": the course was remeasured in spring");
    }
    // In the uneven report the column lines start at 1, 10, 45 and 59, heading tables of 7, 33, 12
    // and 38 rows.
    const std::vector<std::pair<const char*, Lines>> reports = {
        {"one page", kHead + rows(1, 40)},
        {"a heading first printed after line 14",
         notes + kHead + rows(1, 18) + kHead + rows(19, 30)},
        {"tables that repeat their column lines unevenly",
         kColumns + rows(1, 7) + kColumns + rows(8, 40) + kColumns + rows(41, 52) + kColumns +
             rows(53, 90)},
        // Copies that follow each other are no pages, whatever --once says.
        {"copies of the heading that follow each other",
         kHead + rows(1, 18) + kHead + kHead + rows(19, 20)},
    };
    TempDir dir;
    for (const auto& [what, lines] : reports) {
        const std::string rpt = dir.write("r.rpt", joinLines(lines));
        for (const bool once : {false, true}) {
            std::vector<std::string> command = {kTool, "--auto-header", "-o", "-", rpt};
            if (once) {
                command.insert(command.begin() + 1, "--once");
            }
            const auto r = run(command);
            EXPECT_EQ(r.status, 0) << what;
            EXPECT_EQ(r.out, pageOf(joinLines(lines))) << what << " " << once;
            EXPECT_EQ(r.err, "rpt2html: warning: " + rpt +
                                 ": no repeated page heading found; converted without removal\n")
                << what << " " << once;
        }
        // Being quiet drops the warning but must not change the page.
        const auto quiet = run({kTool, "-q", "--auto-header", "-o", "-", rpt});
        EXPECT_EQ(quiet.err, "") << what;
        EXPECT_EQ(quiet.out, pageOf(joinLines(lines))) << what;
    }
}

// A marked heading is matched with its indentation, whereas --auto-header pairs titles indented
// differently. Marking page 1's lines here therefore removes nothing, and the warning points to
// the copy on page 2.
TEST(Rpt2htmlMarkedHeading, SaysWhenItRemovedNothingAndWhereThePagesPrintIt) {
    const Lines indented = Lines{"      RIVERSIDE 10K ROAD RACE", ""} + kColumns;
    const Lines report = indented + rows(1, 40) + kHead + rows(41, 80) + kHead + rows(81, 88);
    TempDir dir;
    const std::string rpt = dir.write("r.rpt", joinLines(report));
    // Holds the title alone, indented as on page 1. The warning then names this file in place of
    // line numbers.
    const std::string heading = dir.write("heading.txt", joinLines(Lines{indented[0]}));
    const struct {
        std::vector<std::string> options;
        std::string warning; // empty: none
    } cases[] = {
        {{"--header-lines", "1-4"},
         "lines 1-4 recur nowhere after line 14; page 2 prints its heading as lines 45-48"},
        {{"--header-lines", "1-1"},
         "line 1 recurs nowhere after line 14; page 2 prints its heading as lines 45-48"},
        {{"--header-file", heading},
         "the heading in " + heading +
             " recurs nowhere after line 14; page 2 prints its heading as lines 45-48"},
        {{"--header-lines", "45-48"}, ""},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {kTool};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.insert(args.end(), {"-o", "-", rpt});
        const auto r = run(args);
        EXPECT_EQ(r.status, 0) << c.options[1];
        EXPECT_EQ(r.err,
                  c.warning.empty() ? "" : "rpt2html: warning: " + rpt + ": " + c.warning + "\n")
            << c.options[1];
    }
    // A report without page headings says only that the lines recur nowhere.
    const std::string single = dir.write("s.rpt", joinLines(kHead + rows(1, 30)));
    const auto r = run({kTool, "--header-lines", "1-4", "-o", "-", single});
    EXPECT_EQ(r.err, "rpt2html: warning: " + single + ": lines 1-4 recur nowhere after line 14\n");
}

TEST(Rpt2htmlDryRun, PrintsEveryLineThatWouldGoAndWritesNoPage) {
    // Three pages, each after the first opened by page 1's footer, a blank line and its
    // number; a marked heading's copies the same way, found in one run or until none is left.
    const std::string footer = "  Printed 7:04PM";
    // A copy is seven lines: footer, blank, page number and four heading lines. Page 1's number,
    // heading and rows fill 1 + 4 + 40 = 45 lines, so this copy starts at 46 and, after 40 more
    // rows, the next at 93.
    const Lines page2 = Lines{footer, "", "Page 2"} + kHead;
    const Lines page3 = Lines{footer, "", "Page 3"} + kHead;
    const Lines report = Lines{"Page 1"} + kHead + rows(1, 40) + page2 + rows(41, 80) + page3 +
                         rows(81, 85) + Lines{footer};
    TempDir dir;
    const std::string rpt = dir.write("week.rpt", joinLines(report));
    // `first` is the report's line number of lines[0], counted from 1, so listed(46, {footer})
    // gives the path, ":46: " and the footer.
    const auto listed = [&rpt](std::size_t first, const Lines& lines) {
        std::string out;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            out += rpt + ":" + std::to_string(first + i) + ": " + lines[i] + "\n";
        }
        return out;
    };
    const std::string found =
        rpt + ": pages shown by page number \"Page N\", lines 1, 48, 95\n" + rpt +
        ": line 46: footer\n" + listed(46, {footer}) + rpt + ": line 47: page break\n" +
        listed(47, {""}) + rpt + ": line 48: page number\n" + listed(48, {"Page 2"}) + rpt +
        ": lines 49-52: heading\n" + listed(49, kHead) + rpt + ": line 93: footer\n" +
        listed(93, {footer}) + rpt + ": line 94: page break\n" + listed(94, {""}) + rpt +
        ": line 95: page number\n" + listed(95, {"Page 3"}) + rpt + ": lines 96-99: heading\n" +
        listed(96, kHead) + rpt + ": 14 lines in 2 copies would go; no page written\n";
    // A marked heading takes only its own four lines from each page, 2 * 4 = 8. The footers,
    // blanks and page numbers that --auto-header would remove stay.
    const std::string marked = rpt + ": lines 49-52: marked heading\n" + listed(49, kHead) + rpt +
                               ": lines 96-99: marked heading\n" + listed(96, kHead) + rpt +
                               ": 8 lines in 2 copies would go; no page written\n";
    const struct {
        std::vector<std::string> options;
        std::string out;
    } cases[] = {
        {{"--auto-header"}, found},
        {{"--header-lines", "2-5"}, marked},
        {{"--header-lines", "2-5", "--once"}, marked},
        {{"--header-file", dir.write("heading.txt", joinLines(kHead))}, marked},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {kTool, "--dry-run"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(rpt);
        const auto r = run(args);
        EXPECT_EQ(r.status, 0) << c.options[0] << r.err;
        EXPECT_EQ(r.out, c.out) << c.options[0];
        EXPECT_EQ(r.err, "") << c.options[0];
        EXPECT_FALSE(std::filesystem::exists(dir.file("week.html"))) << c.options[0];
    }

    // An existing page does not matter, since none is written; several reports are told in
    // the order given, with a summary.
    const std::string single = dir.write("single.rpt", joinLines(kHead + rows(1, 30)));
    dir.write("single.html", "an older page");
    // The output is compared as one string, so two jobs must not mix or swap the listings. The
    // summary goes to standard error, where the runs on one report above expect nothing.
    const auto r = run({kTool, "--dry-run", "--auto-header", "-j", "2", single, rpt});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, single + ": nothing would go; no page written\n" + found);
    EXPECT_EQ(r.err, "rpt2html: 2 reports checked, 0 failed; no page written\n");
    EXPECT_EQ(readFile(dir.file("single.html")), "an older page");
    EXPECT_FALSE(std::filesystem::exists(dir.file("week.html")));

    // Without a heading to remove there is nothing to show.
    const auto alone = run({kTool, "--dry-run", rpt});
    // Status 2 is for a command line that is refused, not for a report that failed.
    EXPECT_EQ(alone.status, 2);
    EXPECT_NE(alone.err.find("--dry-run shows what --auto-header, --header-lines or "
                             "--header-file would remove"),
              std::string::npos)
        << alone.err;
}
