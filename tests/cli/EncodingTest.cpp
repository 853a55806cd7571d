/*
 * Checks how the tool settles the encoding of a report, and what follows from that for repeated
 * headings, warnings and the finished page. The helpers make sample text in UTF-8 with LF line
 * ends and turn it into other encodings; a test writes those bytes to a file, runs the tool on it
 * and compares output and messages with what the same text should give. Expected pages are built
 * from CRLF text, through utf8Page where the report is read as Unicode and through pageOf where
 * its bytes are read as Windows-1252.
 */
#include "cli/Tool.h"
#include "report/LineList.h"
#include "report/Page.h"

#include "support/TempDir.h"
#include "support/Text.h"

#include <gtest/gtest.h>

namespace {

// A report with a heading on two pages, in UTF-8. The heading's inner line on page 2
// differs from page 1's at its character `differsAt` (from 1).
std::string twoPages(std::size_t differsAt) {
    const std::string title = "COURSE DES CR\xC3\x8A"
                              "TES 10K\n";
    // The 11 characters of "Place Name " and differsAt - 12 accented letters put the closing A or
    // B at character differsAt: 52 is 11 + 40 + 1. Each accented letter takes two bytes, so the
    // same spot is byte 11 + 80 + 1 = 92. differsAt must be at least 12, or the unsigned
    // subtraction wraps.
    const std::string inner = "Place Name " + eacute(differsAt - 12);
    std::string rows;
    for (int i = 1; i <= 22; ++i) {
        rows += std::to_string(i) + " Z\xC3\xBC"
                                    "rich Jos\xC3\xA9 \xE2\x82\xAC\n";
        if (i == 20) {
            rows += title + inner + "B\n=====\n";
        }
    }
    return title + inner + "A\n=====\n" + rows;
}

// The same without the heading on page 2.
std::string withoutCopy(const std::string& text) {
    // Cuts from the second title up to row 21. The search for COURSE starts at 1 to pass over the
    // title at 0, so this works only on text from twoPages that is still in UTF-8 with LF ends.
    const std::size_t from = text.find("\n21 ") + 1;
    const std::size_t copy = text.find("COURSE", 1);
    return text.substr(0, copy) + text.substr(from);
}

// Expects LF line ends: text that already has CRLF would come out with a doubled CR.
std::string crlf(const std::string& lf) {
    std::string s;
    for (const char c : lf) {
        s += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    return s;
}

std::string utf8Page(const std::string& text) {
    return classicPageModel(report::LineList(crlf(text), report::Encoding::Utf8));
}

// UTF-8 to UTF-16 for the characters these tests use (all below U+10000).
std::string utf16(const std::string& utf8, bool bigEndian) {
    // The byte-order mark comes first, and callers that want none cut it off with substr(2). Each
    // character is one 16-bit unit: U+20AC becomes AC 20 in little-endian and 20 AC in big-endian.
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = report::decodeUtf8(std::string_view(utf8).substr(i));
        i += c.length;
        const auto hi = static_cast<char>(c.ch >> 8);
        const auto lo = static_cast<char>(c.ch & 0xFF);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    }
    return out;
}

// UTF-8 to Windows-1252 for the letters these tests use (all below U+0100).
std::string cp1252(const std::string& utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = report::decodeUtf8(std::string_view(utf8).substr(i));
        i += c.length;
        // The code point itself is taken as the byte. That is right for U+00E9, byte E9, but not
        // for the euro sign in twoPages, whose U+20AC would be cut to AC.
        out += static_cast<char>(c.ch);
    }
    return out;
}

} // namespace

TEST(Rpt2htmlEncoding, EveryFormOfAUtf8ReportGivesTheSamePage) {
    TempDir dir;
    // Inner lines agree on their first 75 characters, though not on 75 bytes.
    const std::string utf8 = twoPages(76);
    const std::vector<std::pair<const char*, std::string>> forms = {
        {"UTF-8", utf8},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + utf8},
        {"UTF-16LE", utf16(utf8, false)},
        {"UTF-16BE", utf16(utf8, true)},
    };
    // The A and B at character 76 lie beyond the stretch of the line that is compared, so the
    // second heading counts as a copy and is missing from the expected page.
    const std::string expected = utf8Page(withoutCopy(utf8));
    EXPECT_NE(expected.find("Z&#252;rich Jos&#233; &#8364;"), std::string::npos);
    for (const auto& [what, bytes] : forms) {
        const std::string rpt = dir.write("r.rpt", bytes);
        const auto r = run({kTool, "--header-lines", "1-3", "-o", "-", rpt});
        EXPECT_EQ(r.status, 0) << what << r.err;
        EXPECT_EQ(r.out, expected) << what;
    }
}

TEST(Rpt2htmlEncoding, InnerLinesAgreeOnCharactersInUtf8AndOnBytesInWindows1252) {
    TempDir dir;
    // The inner lines differ at character 52, which is byte 92.
    const std::string bytes = twoPages(52);
    const std::string rpt = dir.write("r.rpt", bytes);
    // Read as UTF-8, the difference at character 52 is seen and page 2 keeps its heading. Read as
    // Windows-1252, each byte is a character, so the difference lies at 92, past the compared
    // stretch, and the copy is dropped.
    const auto asUtf8 = run({kTool, "--header-lines", "1-3", "-o", "-", rpt});
    EXPECT_EQ(asUtf8.out, utf8Page(bytes));
    const auto asBytes =
        run({kTool, "--encoding", "windows-1252", "--header-lines", "1-3", "-o", "-", rpt});
    EXPECT_EQ(asBytes.out, pageOf(crlf(withoutCopy(bytes))));
}

TEST(Rpt2htmlEncoding, EncodingOverridesTheGuessAndVerboseSaysWhy) {
    TempDir dir;
    // The literal is split because B is a hex digit and would be read as part of the escape before
    // it. Byte 0x92 cannot start a UTF-8 character, so the guess fails at byte 1, counted from 0,
    // even though the C3 A9 further on is valid.
    const std::string cp = "O\x92"
                           "Brien Ren\xC3\xA9\n";
    struct Case {
        std::string bytes;
        std::vector<std::string> options;
        std::string page;
        std::string says;
    };
    const std::vector<Case> cases = {
        {"plain\n", {}, pageOf("plain\r\n"), "encoding windows-1252 (plain ASCII)"},
        {cp, {}, pageOf(crlf(cp)), "encoding windows-1252 (not UTF-8 at byte 1)"},
        {"Ren\xC3\xA9\n",
         {},
         utf8Page("Ren\xC3\xA9\n"),
         "encoding utf-8 (valid UTF-8, not plain ASCII)"},
        {"\xEF\xBB\xBFx", {}, utf8Page("x"), "encoding utf-8 (byte-order mark)"},
        {utf16("x", false), {}, utf8Page("x"), "encoding utf-16le (byte-order mark)"},
        {"Ren\xC3\xA9\n",
         {"--encoding", "windows-1252"},
         pageOf("Ren\xC3\xA9\r\n"),
         "encoding windows-1252 (--encoding)"},
        {cp, {"--encoding", "UTF-8"}, utf8Page(cp), "encoding utf-8 (--encoding)"},
        {utf16("x\xC3\xA9", true).substr(2),
         {"--encoding", "utf-16be"},
         utf8Page("x\xC3\xA9"),
         "encoding utf-16be (--encoding)"},
    };
    for (const auto& c : cases) {
        const std::string rpt = dir.write("r.rpt", c.bytes);
        std::vector<std::string> args = {kTool, "--verbose", "-o", "-"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(rpt);
        const auto r = run(args);
        EXPECT_EQ(r.status, 0) << c.says;
        EXPECT_EQ(r.out, c.page) << c.says;
        EXPECT_EQ(r.err, "rpt2html: " + rpt + ": " + c.says + "\n");
        // Without --verbose nothing is said.
        args.erase(args.begin() + 1);
        EXPECT_EQ(run(args).err, "") << c.says;
    }
    const auto bad = run({kTool, "--encoding", "latin1", dir.write("r.rpt", "x")});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("expected utf-8, windows-1252, utf-16le or utf-16be"), std::string::npos)
        << bad.err;
}

TEST(Rpt2htmlEncoding, ANulThatEndsTheTextIsNeverSilent) {
    TempDir dir;
    // The length is given because a plain C string would end at the NUL. The NUL sits at offset 5
    // and is itself among the bytes left out: 14 - 5 = 9.
    const std::string bytes("ab\ncd\0ef\nmore\n", 14);
    const std::string rpt = dir.write("r.rpt", bytes);
    const std::string warning = "rpt2html: warning: " + rpt +
                                ": the text ends at a NUL byte at offset 5; the 9 bytes from "
                                "there on were left out\n";
    auto r = run({kTool, "-o", "-", rpt});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, pageOf("ab\r\ncd"));
    EXPECT_EQ(r.err, warning);

    r = run({kTool, "-"}, bytes);
    EXPECT_EQ(r.out, pageOf("ab\r\ncd"));
    EXPECT_EQ(r.err, "rpt2html: warning: standard input: the text ends at a NUL byte at offset "
                     "5; the 9 bytes from there on were left out\n");

    // In a batch, the warning names its report among the others.
    const std::string other = dir.write("other.rpt", "fine\n");
    r = run({kTool, "-f", "-j", "1", rpt, other});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, warning + "rpt2html: 2 pages written, 0 failed\n");
    EXPECT_EQ(readFile(dir.file("r.html")), pageOf("ab\r\ncd"));

    // Asked to print errors only, it keeps quiet.
    r = run({kTool, "-q", "-o", "-", rpt});
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, pageOf("ab\r\ncd"));
}

TEST(Rpt2htmlEncoding, AHeadingFileIsReadAsTextAndComparedInTheReportsEncoding) {
    TempDir dir;
    const std::string heading = "CAF\xC3\x89 DU PORT 5K\nPlace Name\n";
    std::string utf8 = heading;
    for (int i = 1; i <= 30; ++i) {
        utf8 += std::to_string(i) + " Ren\xC3\xA9" + (i == 20 ? "\n" + heading : "\n");
    }
    struct Form {
        const char* what;
        std::string report;  // the report's bytes
        std::string heading; // the heading file's bytes
    };
    const std::vector<Form> reports = {
        {"Windows-1252", cp1252(utf8), cp1252(heading)},
        {"UTF-8", utf8, heading},
        {"UTF-16LE", utf16(utf8, false), utf16(heading, false)},
    };
    for (const auto& r : reports) {
        const std::string rpt = dir.write("r.rpt", r.report);
        // Giving the heading by line numbers makes the reference page for this report. The heading
        // file, in each of its three encodings, must then lead to the same page.
        const std::string expected = run({kTool, "--header-lines", "1-2", "-o", "-", rpt}).out;
        ASSERT_EQ(expected.find("DU PORT", expected.find("DU PORT") + 1), std::string::npos);
        for (const auto& h : reports) {
            const std::string file = dir.write("h.txt", h.heading);
            const auto got = run({kTool, "--header-file", file, "-o", "-", rpt});
            EXPECT_EQ(got.err, "") << r.what << " report, " << h.what << " heading";
            EXPECT_EQ(got.out, expected) << r.what << " report, " << h.what << " heading";
        }
        // The title keeps the heading file's letters whatever the report's encoding.
        const auto modern = run({kTool, "--header-file", dir.write("h.txt", heading), "--frame",
                                 "modern", "-o", "-", rpt});
        EXPECT_NE(modern.out.find("<title>CAF\xC3\x89 DU PORT 5K</title>"), std::string::npos)
            << r.what;
    }

    // --encoding says how to read the reports, not the heading file.
    const std::string bare = dir.write("bare.rpt", utf16(utf8, true).substr(2));
    const auto asked = run({kTool, "--encoding", "utf-16be", "--header-file",
                            dir.write("h.txt", cp1252(heading)), "-o", "-", bare});
    EXPECT_EQ(asked.err, "");
    EXPECT_EQ(asked.out, run({kTool, "--header-file", dir.write("h.txt", heading), "-o", "-",
                              dir.write("r.rpt", utf8)})
                             .out);

    // A letter Windows-1252 cannot hold matches nothing there, not even a '?'; the title
    // keeps it.
    std::string question = cp1252(utf8);
    for (std::size_t at = question.find('\xC9'); at != std::string::npos;
         at = question.find('\xC9', at)) {
        question[at] = '?';
    }
    const std::string rpt = dir.write("r.rpt", question);
    // The report now has CAF? where this heading has U+0114. If that letter were turned into '?'
    // for want of a Windows-1252 byte, the two would match and the warning below would not appear.
    const std::string ebreve = dir.write("h.txt", "CAF\xC4\x94 DU PORT 5K\nPlace Name\n");
    const auto none = run({kTool, "--header-file", ebreve, "--frame", "modern", "-o", "-", rpt});
    EXPECT_EQ(none.err,
              "rpt2html: warning: " + rpt + ": the heading in " + ebreve +
                  " recurs nowhere after line 14; page 2 prints its heading as lines 23-24\n");
    EXPECT_NE(none.out.find("<title>CAF\xC4\x94 DU PORT 5K</title>"), std::string::npos);
}

TEST(Rpt2htmlEncoding, ANulInTheHeadingFileIsNeverSilent) {
    TempDir dir;
    const std::string rpt = dir.write("r.rpt", "\r\n\r\nx\r\n");
    // UTF-16 without its mark reads as bytes, and its first NUL ends the text.
    const std::string head = dir.write("h.txt", std::string("\n\0\n\0", 4));
    // The NUL at offset 1 of 4 leaves 3 bytes out, so the heading that remains is one empty line.
    const std::string warning = "rpt2html: warning: heading file: " + head +
                                ": the text ends at a NUL byte at offset 1; the 3 bytes from "
                                "there on were left out\n";
    auto r = run({kTool, "--header-file", head, "-o", "-", rpt});
    // Only the start of the output is compared, which leaves room for other warnings after this
    // one.
    EXPECT_EQ(r.err.substr(0, warning.size()), warning);
    r = run({kTool, "-q", "--header-file", head, "-o", "-", rpt});
    EXPECT_EQ(r.err, "");
}
