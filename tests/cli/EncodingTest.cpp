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
    const std::size_t from = text.find("\n21 ") + 1;
    const std::size_t copy = text.find("COURSE", 1);
    return text.substr(0, copy) + text.substr(from);
}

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
    const auto asUtf8 = run({kTool, "--header-lines", "1-3", "-o", "-", rpt});
    EXPECT_EQ(asUtf8.out, utf8Page(bytes));
    const auto asBytes =
        run({kTool, "--encoding", "windows-1252", "--header-lines", "1-3", "-o", "-", rpt});
    EXPECT_EQ(asBytes.out, pageOf(crlf(withoutCopy(bytes))));
}

TEST(Rpt2htmlEncoding, EncodingOverridesTheGuessAndVerboseSaysWhy) {
    TempDir dir;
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
