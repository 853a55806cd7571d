#include "report/Columns.h"
#include "report/Page.h"

#include "support/Text.h"

#include <gtest/gtest.h>

#include <ostream>

using report::Column;
using report::ColumnTable;
using report::LineList;
using report::readColumns;

namespace report {
// Columns read in a failure's message.
void PrintTo(const Column& column, std::ostream* os) {
    *os << column.start << ":\"" << column.name << "\"";
}
void PrintTo(const ColumnTable& table, std::ostream* os) {
    *os << table.header << "," << table.firstRow << ":";
    for (const Column& column : table.columns) {
        *os << " ";
        PrintTo(column, os);
    }
}
} // namespace report

namespace {

LineList reportOf(const std::vector<std::string>& lines,
                  report::Encoding encoding = report::Encoding::Windows1252) {
    return LineList(joinLines(lines), encoding);
}

TEST(ReadColumns, ARuleNamesEachRunByTheWordsAboveIt) {
    const LineList report = reportOf({
        "          HARBOUR HILL 10K",
        "",
        "Place Bib # Name                 Div   Net Time",
        "===== ===== ==================== ===== ========",
        "    1   248 Ada Crag             F3039  41:07",
        "    2    12 Ivo Marsh            M4049  42:15",
    });
    const std::vector<ColumnTable> want = {
        {2, 4, {{0, "Place"}, {6, "Bib #"}, {12, "Name"}, {33, "Div"}, {39, "Net Time"}}}};
    EXPECT_EQ(readColumns(report), want);
}

TEST(ReadColumns, EveryTableOfAReportWithItsOwnColumns) {
    // Two events, the second with other columns; a column line printed over a blank line
    // (every line doubled) still names its rule.
    const LineList report = reportOf({
        "Women 100 Meter Dash",
        "PL NAME       TIME",
        "== ========== =====",
        " 1 Ada Crag   12.24",
        "",
        "Men Mile",
        "PLACE NAME       CLUB",
        "",
        "===== ========== ====",
        "    1 Ivo Marsh  HH",
    });
    const auto tables = readColumns(report);
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables[0].header, 1u);
    EXPECT_EQ(tables[0].firstRow, 3u);
    EXPECT_EQ(tables[1].header, 6u);
    EXPECT_EQ(tables[1].firstRow, 9u);
    EXPECT_EQ(tables[1].columns, (std::vector<Column>{{0, "PLACE"}, {6, "NAME"}, {17, "CLUB"}}));
}

TEST(ReadColumns, ColumnWordsWithTheirValuesLinedUp) {
    // No rule: a split stands where every row has a space. A title above is no column
    // line: the words under it are no row.
    const LineList report = reportOf({
        "     Timing by Harbour Events | Results by Dunmore Sports",
        "PLACE TIME     NAME            AGE",
        "   1    46:59  Ada Crag         23",
        "   2    48:36  Ivo Marsh        24",
        "   3    48:41  Zoe Brisk        41",
    });
    const std::vector<ColumnTable> want = {
        {1, 2, {{0, "PLACE"}, {6, "TIME"}, {15, "NAME"}, {31, "AGE"}}}};
    EXPECT_EQ(readColumns(report), want);

    // The place numbers left of the first word are a column without a name; a column no
    // row fills still stands.
    const LineList swim = reportOf({
        "===============================================",
        "    Name                 Year Team       Finals",
        "===============================================",
        "Finals",
        "  1 Ada Crag                  HARBOUR     11.51",
        "  2 Zoe Brisk                 Dunmore     12.65",
        " 10 Ivo Marsh                 Dunmore     12.66",
    });
    const auto tables = readColumns(swim);
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0].firstRow, 4u);
    EXPECT_EQ(
        tables[0].columns,
        (std::vector<Column>{{0, ""}, {4, "Name"}, {25, "Year"}, {30, "Team"}, {41, "Finals"}}));
}

TEST(ReadColumns, NoSplitIsGuessedInText) {
    const std::vector<std::vector<std::string>> cases = {
        // Titles and free text.
        {"   Gazette Stockade-athon 15k", "   November 13, 2011 - Schenectady",
         "   Timing by Harbour Events", "", "Results follow below in order of finish"},
        // Rows alone, no column line: numbers and times are no column words.
        {"    1 Ada Crag     41:07", "    2 Ivo Marsh    42:15", "    3 Zoe Brisk    43:01",
         "    4 Tor Fell     44:00"},
        // Column words over rows that do not line up.
        {"Place Name Time", "1 Ada Crag 41:07", "22 Ivo Marsh 42:15", "333 Zoe Brisk 43:01"},
        // PACE and BIB print their values run together: one column or two?
        {"PLACE TIME     PACE BIB  NAME            AGE",
         "   1    46:59   5:032150 Ada Crag         23",
         "   2    48:36   5:136    Ivo Marsh        24",
         "   3    48:41   5:145    Zoe Brisk        41"},
        // Relay swimmers: words over words.
        {"  1) Ada Crag SO       2) Zoe Brisk JR", "  3) Ivo Marsh FR      4) Tor Fell SR",
         "  1) Ada Crag SO       2) Zoe Brisk JR", "  3) Ivo Marsh FR      4) Tor Fell SR"},
        // Newspaper style: several finishers a line.
        {"GIRLS 10 & UNDER 100 METERS", "1. Ada Crag, Harbour, 14.2; 2. Zoe Brisk, Dunmore, 14.5;",
         "3. Tor Fell, Dunmore, 14.9; 4. Ivo Marsh, Harbour, 15.0."},
        // A rule with nothing above it, and one long separator.
        {"===== ====", "    1 Ada", "----------------------", "text"},
    };
    for (const auto& lines : cases) {
        EXPECT_TRUE(readColumns(reportOf(lines)).empty()) << lines[0];
    }
}

TEST(ReadColumns, PositionsCountWhatTheBrowserCounts) {
    // A Windows-1252 letter is one unit, a UTF-8 letter beyond ASCII too, one beyond the
    // basic plane two.
    const LineList cp1252 = reportOf({"Plac\xE9 Nom   Ville", "=====  ===  =====", "x"});
    EXPECT_EQ(readColumns(cp1252)[0].columns[0].name, "Plac\xC3\xA9");
    const LineList utf8 =
        reportOf({"Place  Name        Town        Age",
                  "    1  Zo\xC3\xA9 \xF0\x9F\x8F\x83      Montr\xC3\xA9"
                  "al    21",
                  "    2  Ada Crag    Dunmore      33", "    3  Ivo Marsh   Harbour      41"},
                 report::Encoding::Utf8);
    const auto tables = readColumns(utf8);
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0].columns,
              (std::vector<Column>{{0, "Place"}, {7, "Name"}, {19, "Town"}, {31, "Age"}}));
}

TEST(ColumnsJson, NamesAreJsonStrings) {
    const std::vector<ColumnTable> tables = {{3, 5, {{0, "Bib \"#\""}, {6, "a\\b\x01"}}},
                                             {9, 10, {{2, ""}}}};
    EXPECT_EQ(report::columnsJson(tables),
              R"([[3,5,[[0,"Bib \"#\""],[6,"a\\b\u0001"]]],[9,10,[[2,""]]]])");
    EXPECT_EQ(report::columnsJson({}), "[]");
}

TEST(LanguageTag, ALanguageThenSubtags) {
    for (const char* tag : {"en", "fr", "pt-BR", "sr-Latn-RS", "gsw", "es-419", "de-CH-1996"}) {
        EXPECT_TRUE(report::isLanguageTag(tag)) << tag;
    }
    for (const char* tag : {"", "e", "english", "en-", "-en", "en--GB", "en_GB", "en GB",
                            "en\" x=\"", "1a", "en-abcdefghi", "\xC3\xA9n"}) {
        EXPECT_FALSE(report::isLanguageTag(tag)) << tag;
    }
}

} // namespace
