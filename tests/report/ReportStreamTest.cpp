// The classic page made as the report is read is the page of the report loaded, byte for
// byte, and says how it was read as loading does; with heading removal, found on the lines
// where they lie, it is the page Remove and WritePage make.

#include "report/DeleteHeaders.h"
#include "report/FindHeading.h"
#include "support/StreamedPage.h"
#include "support/TempDir.h"
#include "support/Text.h"
#include "support/Throws.h"
#include "system/Errors.h"
#include "system/SafeSave.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

using report::Reading;

std::string readBack(const std::string& path) {
    std::ifstream in(sys::pathFromUtf8(path), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class ReportStreamTest : public ::testing::Test {
  protected:
    BothWays both(const std::string& bytes, Reading reading, const RemovalOf& removalOf = {}) {
        const std::string report = dir_.write("report.rpt", bytes);
        const std::string page = dir_.file("page.html");
        return pageBothWays(report, reading, removalOf, [&](const PageWrite& write) {
            sys::writeFileAtomically(page, write);
            return readBack(page);
        });
    }

    TempDir dir_;
};

// A block read at once is 256 KiB: breaks and letters that straddle one, a guess that
// reads on past several, a NUL far on.
const std::size_t kBlock = std::size_t{256} << 10;

struct Case {
    const char* name;
    std::string bytes;
};

const std::vector<Case>& plainCases() {
    static const std::vector<Case> cases = {
        {"empty", ""},
        {"one line without a break", "A"},
        {"LF", "A\nB\n"},
        {"CR LF", "A\r\nB\r\n"},
        {"lone CR between and at the end", "A\rB\r"},
        {"blank lines only", "\r\n\n\r"},
        {"markup", "a&b<c>d \"q\" 'r'\n"},
        {"NUL ends the text", std::string("head\nx\0y\nz", 10)},
        {"CR before a NUL", std::string("A\r\0\nB", 5)},
        {"NUL first", std::string("\0abc", 4)},
        {"title after blank lines", "  \r\n\t\n\r  Corvane 10K  \r\nrow\n"},
        {"UTF-8 byte-order mark", "\xEF\xBB\xBF"
                                  "caf\xC3\xA9\n"},
        {"valid UTF-8", "Zo\xC3\xAB & caf\xC3\xA9 \xF0\x9F\x8F\x81\n"},
        {"Windows-1252", "caf\xE9 \x80\n"},
        {"C1 control and noncharacter", "\xC2\x85 \xEF\xBF\xBF \xEF\xB7\x90\n"},
        {"letter cut short at the end", "ab\xC3"},
        {"UTF-16 byte-order mark", std::string("\xFF\xFE"
                                               "A\0\n\0",
                                               6)},
        {"CR last in a block", std::string(kBlock - 1, 'a') + "\r\nb\r"},
        {"letter across a block", std::string(kBlock - 1, 'a') + "\xC3\xA9\n"},
        {"four-byte letter across a block", std::string(kBlock - 2, 'a') + "\xF0\x9F\x8F\x81"},
        {"first letter late, NUL past several blocks",
         std::string(3 * kBlock + 5, 'a') + "\xC3\xA9\n" + std::string(2 * kBlock, 'b') +
             std::string("\0tail", 5)},
        {"fault past a block", "\xC3\xA9\n" + std::string(kBlock + 7, 'c') + "\xFF\n"},
        {"letter cut short by a NUL", std::string("\xE2\x82\0x", 4)},
    };
    return cases;
}

TEST_F(ReportStreamTest, PlainPageIsTheLoadedReportsInEveryReading) {
    for (const Case& c : plainCases()) {
        for (const Reading reading : {Reading::Guess, Reading::Windows1252, Reading::Utf8}) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::string(report::nameOf(reading)));
            const BothWays b = both(c.bytes, reading);
            const bool utf16 = reading == Reading::Guess && c.bytes.starts_with("\xFF\xFE");
            ASSERT_EQ(b.streamedPage.has_value(), !utf16);
            if (b.streamedPage) {
                EXPECT_EQ(*b.streamedPage, b.loadedPage);
                EXPECT_TRUE(sameReading(b.streamed, b.loaded));
                EXPECT_EQ(b.streamedTitle, b.loadedTitle);
            }
        }
    }
}

// A report of `pages` pages of ten lines, each opening with the same two-line heading; its
// breaks `br`, the last line's break left off when `lastBreak` is false.
std::string paged(int pages, const std::string& br, bool lastBreak = true) {
    std::string text;
    for (int p = 1; p <= pages; ++p) {
        text += "Corvane Sprint Results" + br + "Place Name  Time" + br;
        for (int r = 1; r <= 8; ++r) {
            text += std::to_string(p * 10 + r) + " Runner <" + std::to_string(r) + "> & co" + br;
        }
    }
    return lastBreak ? text : text.substr(0, text.size() - br.size());
}

TEST_F(ReportStreamTest, PageLessWhatGoesIsTheLoadedReportsLessIt) {
    const RemovalOf marked = [](const report::LineList& rep) {
        return report::FindCopies(rep, rep.slice(0, 2), report::Runs::UntilNoneLeft);
    };
    const RemovalOf lastTwoLines = [](const report::LineList& rep) {
        report::Removal removal(rep.count());
        removal.take(rep.count() - 2, 2);
        return removal;
    };
    const RemovalOf found = [](const report::LineList& rep) {
        const auto heading = report::FindHeading(rep);
        return heading ? report::RemovalOf(rep, *heading) : report::Removal();
    };
    const struct {
        const char* name;
        std::string bytes;
        RemovalOf removalOf;
        bool inPlace;
    } cases[] = {
        {"marked heading, LF", paged(6, "\n"), marked, true},
        {"marked heading, CR LF", paged(6, "\r\n"), marked, true},
        {"marked heading, no final break", paged(6, "\n", false), marked, true},
        {"last line without a break goes", paged(3, "\r\n", false), lastTwoLines, true},
        {"last line with its break goes", paged(3, "\n"), lastTwoLines, true},
        {"every line but blanks goes", "\n \n" + paged(2, "\n"),
         [](const report::LineList& rep) {
             report::Removal removal(rep.count());
             removal.take(2, rep.count() - 2);
             return removal;
         },
         true},
        {"UTF-8 letters", "Zo\xC3\xAB\n" + paged(4, "\n"), marked, true},
        {"NUL cuts the report", paged(4, "\n") + std::string("\0more\n", 6), marked, true},
        {"finder's furniture", paged(8, "\r\n"), found, true},
        {"breaks of two kinds", paged(3, "\n") + paged(3, "\r\n"), marked, true},
        {"a lone CR is loaded", paged(3, "\n") + "x\ry\n", marked, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const BothWays b = both(c.bytes, Reading::Guess, c.removalOf);
        ASSERT_EQ(b.streamedPage.has_value(), c.inPlace);
        if (b.streamedPage) {
            EXPECT_EQ(*b.streamedPage, b.loadedPage);
            EXPECT_TRUE(sameReading(b.streamed, b.loaded));
            EXPECT_EQ(b.streamedTitle, b.loadedTitle);
        }
    }
}

#ifndef _WIN32
// A report mapped where it lies and cut short under the mapping (its writer starts it
// again): its page fails with a read error, and the program goes on.
TEST_F(ReportStreamTest, AReportCutShortWhileReadFailsInsteadOfEndingTheProgram) {
    const std::string report = dir_.write("report.rpt", paged(2000, "\n"));
    auto stream =
        report::ReportStream::open(report, report::LineList::kDefaultCapacity, Reading::Guess);
    ASSERT_TRUE(stream && stream->index());
    const report::Removal removal =
        report::FindCopies(stream->lines(), stream->lines().slice(0, 2), report::Runs::Once);
    std::filesystem::resize_file(sys::pathFromUtf8(report), 0);
    const std::string name = "page";
    std::FILE* page = std::tmpfile();
    ASSERT_NE(page, nullptr);
    sys::BlockWriter out(fileno(page), name);
    EXPECT_FAILS(stream->writeClassicPage(removal, out), Read);
    std::fclose(page);
}
#endif

// A form feed between two lines of text starts a page; blank lines and feeds around it do
// not, wherever the blocks the bytes pass in end.
TEST(FormFeedPages, CountsThePagesTextFollowsInto) {
    const struct {
        std::string bytes;
        std::size_t pages;
    } cases[] = {
        {"", 1},
        {"A\r\nB\r\n", 1},
        {"A\r\n\fB\r\n", 2},
        {"A\f\r\n \f\t\r\nB\fC\f", 3},
        {"\f\r\nA\r\n", 1},     // a feed before any text
        {"A\r\n\f\r\n\r\n", 1}, // nor one after the last
        {"A\fB\fC\fD\fE", 5},
    };
    for (const auto& c : cases) {
        report::FormFeedPages whole;
        whole.feed(c.bytes);
        EXPECT_EQ(whole.pages(), c.pages) << c.bytes;
        report::FormFeedPages byBytes;
        for (const char b : c.bytes) {
            byBytes.feed(std::string_view(&b, 1));
        }
        EXPECT_EQ(byBytes.pages(), c.pages) << c.bytes;
    }
}

TEST_F(ReportStreamTest, CountsItsPagesAsItsPageIsWritten) {
    // Feeds on both sides of a block's end, and a page whose text starts past it.
    std::string bytes = "HARBOUR 5K\r\n";
    bytes += std::string(kBlock - bytes.size() - 1, 'x') + "\f";
    bytes += std::string(kBlock, '\n') + "page 2\r\n\fpage 3\r\n";
    const std::string path = dir_.write("report.rpt", bytes);
    auto stream = report::ReportStream::open(path, report::LineList::kDefaultCapacity,
                                             report::Reading::Guess);
    ASSERT_TRUE(stream);
    sys::writeFileAtomically(dir_.file("page.html"),
                             [&](sys::BlockWriter& page) { stream->writeClassicPage(page); });
    EXPECT_EQ(stream->pages(), 3u);
}

TEST(BorrowedLines, ReadAsTheLoadedTextAndMadeOwnBeforeAChange) {
    const std::string bytes = "A\nBB\r\n\nC";
    report::LineList list =
        report::LineList::borrowed(bytes, {0, 2, 6, 7}, report::Encoding::Windows1252);
    const report::LineList loaded(report::normalizeBreaks(bytes));
    ASSERT_EQ(list.count(), loaded.count());
    for (std::size_t i = 0; i < list.count(); ++i) {
        EXPECT_EQ(list.fullLine(i), loaded.fullLine(i));
    }
    EXPECT_EQ(list.slice(1, 2).text(), "BB\r\n\r\n");
    report::Removal first(list.count());
    first.take(0, 1);
    report::Remove(list, first);
    EXPECT_FALSE(list.isBorrowed());
    EXPECT_EQ(list.text(), "BB\r\n\r\nC");
}

} // namespace
