/*
 * Puts reports of several to tens of megabytes through loading, header removal and page writing,
 * and checks the size limit at its very edge. A report is written to a temporary file and loaded,
 * and its text is compared with a direct conversion of the breaks. The same list is then cut and
 * written as a page, which must equal the page a model makes of that cut list.
 */
#include "report/LineList.h"
#include "report/Page.h"
#include "support/PageModel.h"
#include "support/Removals.h"
#include "support/TempDir.h"
#include "support/Throws.h"
#include "system/Errors.h"
#include "system/SafeSave.h"

#include <gtest/gtest.h>

#include <random>

using report::LineList;

namespace {

std::string bigFile(const TempDir& dir, const std::string& bytes) {
    return dir.write("big.rpt", bytes);
}

} // namespace

TEST(BigReports, LoadAndConvertWhole) {
    TempDir dir;
    struct Case {
        const char* name;
        std::string bytes;
        std::size_t lines;
    };
    std::string million;
    million.reserve(20'000'000);
    for (int i = 0; i < 1'000'000; ++i) {
        million += i % 60 == 0 ? "RESULTS\n" : "   17 Invented Name\n";
    }
    std::string random(8u << 20, '\0');
    std::mt19937_64 rng(11);
    // The bytes run from 1 to 255 and leave out 0, because a NUL would end the loaded text early
    // and the comparison with the whole input would fail.
    for (auto& b : random) {
        b = static_cast<char>(rng() % 255 + 1);
    }
    const std::vector<Case> cases = {
        {"a million lines", million, 1'000'000},
        {"one 50 MB line", std::string(50u << 20, 'x'), 1},
        {"nothing but breaks", std::string(4u << 20, '\n'), 4u << 20},
        {"random bytes", random, 0},
    };
    for (const auto& c : cases) {
        LineList rep;
        rep.loadFromFile(bigFile(dir, c.bytes));
        EXPECT_EQ(rep.text(), report::normalizeBreaks(c.bytes)) << c.name;
        // The random report states 0 lines, which leaves its count unchecked; its text is still
        // compared in full.
        if (c.lines > 0) {
            EXPECT_EQ(rep.count(), c.lines) << c.name;
        }
        EXPECT_LE(rep.line(0).size(), LineList::kReadLimit);
        DeleteHeaders(rep, LineList("RESULTS\r\n"));
        sys::writeFileAtomically(dir.file("big.html"), [&rep](sys::BlockWriter& out) {
            report::WritePage(rep, report::PageSettings{}, out);
        });
        EXPECT_EQ(readFile(dir.file("big.html")), classicPageModel(rep)) << c.name;
    }
}

TEST(BigReports, TheCapacityLimitHoldsToTheByte) {
    TempDir dir;
    LineList rep("kept\r\n");
    rep.loadFromFile(bigFile(dir, std::string(LineList::kDefaultCapacity, 'y')));
    EXPECT_EQ(rep.text().size(), LineList::kDefaultCapacity);

    rep.setText("kept\r\n");
    const std::string over = bigFile(dir, std::string(LineList::kDefaultCapacity + 1, 'y'));
    EXPECT_THROW_MSG(rep.loadFromFile(over), InvalidOperation,
                     over + ": Text exceeds memo capacity: the limit is " +
                         std::to_string(LineList::kDefaultCapacity >> 20) + " MiB");
    // A load that is refused must leave the former text as it was.
    EXPECT_EQ(rep.text(), "kept\r\n");
    // LF breaks become two bytes: a file under the limit can convert to a text over it.
    const std::string lfs(LineList::kDefaultCapacity / 2 + 1, '\n');
    EXPECT_FAILS(rep.loadFromFile(bigFile(dir, lfs)), InvalidOperation);
}
