#pragma once

#include "report/LineList.h"

#include <cstddef>
#include <string>
#include <vector>

namespace report {

// One column of a results table as the report prints it: where its values begin on a
// line, and the name the column line prints over them (UTF-8; empty for the place
// numbers some layouts print left of the first named column). A column runs to the next
// one's start; the last one to the line's end. Positions count UTF-16 code units of the
// line, as a browser's script counts them.
struct Column {
    std::size_t start = 0;
    std::string name;

    bool operator==(const Column&) const = default;
};

// A table: its column line and the first line of its rows, which run to the next table's
// column line or the report's end.
struct ColumnTable {
    std::size_t header = 0;
    std::size_t firstRow = 0;
    std::vector<Column> columns;

    bool operator==(const ColumnTable&) const = default;
};

// The tables whose columns the report itself shows, in order: a column line with a rule
// of runs under it (`===== ==== ====`, or of dashes), each run a column; or a line of
// column words (no time, no bare number) right above rows whose values line up under
// them: every one of those rows has a space between each two words. Free text, or words
// whose values run together, give none: no split is ever guessed.
std::vector<ColumnTable> readColumns(const LineList& report);

// The tables as JSON for the page's script: [[header, firstRow, [[start, "name"], ...]], ...].
std::string columnsJson(const std::vector<ColumnTable>& tables);

} // namespace report
