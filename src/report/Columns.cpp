#include "report/Columns.h"

#include "report/Cp1252.h"
#include "report/Encoding.h"
#include "report/LineText.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace report {

namespace {

// A line as a browser's script indexes it.
std::u16string units(std::string_view line, Encoding encoding) {
    std::u16string out;
    out.reserve(line.size());
    if (encoding == Encoding::Windows1252) {
        for (const char c : line) {
            out.push_back(cp1252ToUnicode(static_cast<unsigned char>(c)));
        }
        return out;
    }
    for (std::size_t at = 0; at < line.size();) {
        const Utf8Char c = decodeUtf8(line.substr(at));
        if (c.ch >= 0x10000) {
            const char32_t v = c.ch - 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c.ch));
        }
        at += c.length;
    }
    return out;
}

std::string utf8(std::u16string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t ch = text[i];
        if (ch >= 0xD800 && ch < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            ch = 0x10000 + ((ch - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        appendUtf8(out, ch);
    }
    return out;
}

bool blankAt(std::u16string_view line, std::size_t at) {
    return at >= line.size() || line[at] == u' ' || line[at] == u'\t' || line[at] == u'\f';
}

struct Run {
    std::size_t start;
    std::size_t end;
};

// The runs of what is not blank: a line's words, or a rule's runs.
std::vector<Run> runsOf(std::u16string_view line) {
    std::vector<Run> runs;
    for (std::size_t at = 0; at < line.size();) {
        if (blankAt(line, at)) {
            ++at;
            continue;
        }
        const std::size_t start = at;
        while (at < line.size() && !blankAt(line, at)) {
            ++at;
        }
        runs.push_back({start, at});
    }
    return runs;
}

bool onlyOf(std::u16string_view line, std::u16string_view allowed) {
    bool any = false;
    for (const char16_t c : line) {
        if (c == u' ' || c == u'\t') {
            continue;
        }
        if (allowed.find(c) == std::u16string_view::npos) {
            return false;
        }
        any = true;
    }
    return any;
}

// A column rule: runs of = or - under each column, two or more.
std::optional<std::vector<Run>> columnRule(std::u16string_view line) {
    if (!onlyOf(line, u"=-")) {
        return std::nullopt;
    }
    std::vector<Run> runs = runsOf(line);
    if (runs.size() < 2) {
        return std::nullopt;
    }
    return runs;
}

// A line that only separates: one long run of rule characters.
bool separator(std::u16string_view line) {
    return onlyOf(line, u"=-*_") && runsOf(line).size() == 1;
}

bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

bool isLetter(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
           (c >= 0xC0 && c != 0xD7 && c != 0xF7);
}

// Column words: most words hold a letter, none a time or a number of three digits and
// more, which rows print and column lines do not.
bool columnWords(std::u16string_view line, const std::vector<Run>& words) {
    if (words.size() < 3) {
        return false;
    }
    std::size_t lettered = 0;
    for (const Run& w : words) {
        std::size_t digits = 0;
        bool letter = false;
        for (std::size_t k = w.start; k < w.end; ++k) {
            if (line[k] == u':') {
                return false;
            }
            digits += isDigit(line[k]) ? 1u : 0u;
            letter = letter || isLetter(line[k]);
        }
        if (digits >= 3) {
            return false;
        }
        lettered += letter ? 1u : 0u;
    }
    return lettered >= 3 && lettered * 4 >= words.size() * std::size_t{3};
}

std::string nameOf(std::u16string_view header, const std::vector<Run>& words) {
    std::u16string name;
    for (const Run& w : words) {
        if (!name.empty()) {
            name += u' ';
        }
        name += header.substr(w.start, w.end - w.start);
    }
    return utf8(name);
}

// The rule's runs named by the column line's words: each word goes to the run it
// overlaps most, or to the nearest one.
std::vector<Column> namedByRule(std::u16string_view header, const std::vector<Run>& rule) {
    std::vector<std::vector<Run>> words(rule.size());
    for (const Run& w : runsOf(header)) {
        std::size_t best = 0;
        std::int64_t bestScore = INT64_MIN;
        for (std::size_t k = 0; k < rule.size(); ++k) {
            const auto overlap = static_cast<std::int64_t>(std::min(w.end, rule[k].end)) -
                                 static_cast<std::int64_t>(std::max(w.start, rule[k].start));
            if (overlap > bestScore) {
                bestScore = overlap;
                best = k;
            }
        }
        words[best].push_back(w);
    }
    std::vector<Column> columns;
    for (std::size_t k = 0; k < rule.size(); ++k) {
        columns.push_back({rule[k].start, nameOf(header, words[k])});
    }
    return columns;
}

// How many lines after a column line are looked at for its rows, and how many rows
// must line up under its words.
constexpr std::size_t kLookAhead = 16;
constexpr std::size_t kSampleRows = 6;
constexpr std::size_t kLeastRows = 3;

// The last position in [from, to] where every row is blank, if any.
std::optional<std::size_t> lastBlank(const std::vector<std::u16string>& rows, std::size_t from,
                                     std::size_t to) {
    for (std::size_t p = to + 1; p-- > from;) {
        if (std::all_of(rows.begin(), rows.end(),
                        [p](const std::u16string& row) { return blankAt(row, p); })) {
            return p;
        }
    }
    return std::nullopt;
}

// Columns from a line of column words and the rows below it: a split between two words
// stands where every row has a space; words without one between them are one column.
std::optional<ColumnTable> byWords(const LineList& report, std::size_t at,
                                   std::u16string_view header) {
    const std::vector<Run> words = runsOf(header);
    if (!columnWords(header, words)) {
        return std::nullopt;
    }
    std::vector<std::u16string> rows;
    std::size_t firstRow = 0;
    for (std::size_t i = at + 1; i < report.count() && i <= at + kLookAhead; ++i) {
        std::u16string line = units(report.line(i), report.encoding());
        if (columnRule(line)) {
            if (rows.empty()) {
                return std::nullopt; // the rule's own table
            }
            break; // the next table
        }
        if (separator(line) || runsOf(line).size() < 2) {
            continue; // a rule, a blank, a round's name ("Finals")
        }
        if (columnWords(line, runsOf(line))) {
            return std::nullopt; // words over words: a title, or names printed in a row
        }
        if (rows.empty()) {
            if (i > at + kLeastRows) {
                return std::nullopt; // rows come right below their column line
            }
            firstRow = i;
        }
        rows.push_back(std::move(line));
        if (rows.size() == kSampleRows) {
            break;
        }
    }
    if (rows.size() < kLeastRows) {
        return std::nullopt;
    }
    // Each column's start. Two words that no space-column separates may be one column's
    // name or two columns printed run together: the report does not say, so neither.
    std::vector<std::pair<std::size_t, std::vector<Run>>> columns;
    const std::optional<std::size_t> before =
        words[0].start > 0 ? lastBlank(rows, 0, words[0].start - 1) : std::nullopt;
    const bool leading = before && std::any_of(rows.begin(), rows.end(), [&](const auto& row) {
                             for (std::size_t p = 0; p < *before; ++p) {
                                 if (!blankAt(row, p)) {
                                     return true;
                                 }
                             }
                             return false;
                         });
    if (leading) {
        columns.push_back({0, {}});
    }
    columns.push_back({leading ? *before + 1 : 0, {words[0]}});
    for (std::size_t k = 1; k < words.size(); ++k) {
        const auto cut = lastBlank(rows, words[k - 1].end, words[k].start - 1);
        if (!cut) {
            return std::nullopt;
        }
        columns.push_back({*cut + 1, {words[k]}});
    }
    ColumnTable table{at, firstRow, {}};
    for (const auto& [start, named] : columns) {
        table.columns.push_back({start, nameOf(header, named)});
    }
    const auto named =
        static_cast<std::size_t>(std::count_if(table.columns.begin(), table.columns.end(),
                                               [](const Column& c) { return !c.name.empty(); }));
    if (named < 3) {
        return std::nullopt;
    }
    // Rows fill most columns: a title above centred lines does not.
    for (const std::u16string& row : rows) {
        std::size_t filled = 0;
        for (std::size_t k = 0; k < table.columns.size(); ++k) {
            const std::size_t end =
                k + 1 < table.columns.size() ? table.columns[k + 1].start : row.size();
            for (std::size_t p = table.columns[k].start; p < end; ++p) {
                if (!blankAt(row, p)) {
                    ++filled;
                    break;
                }
            }
        }
        if (filled * 2 < table.columns.size() || filled < 2) {
            return std::nullopt;
        }
    }
    return table;
}

} // namespace

std::vector<ColumnTable> readColumns(const LineList& report) {
    std::vector<ColumnTable> tables;
    const std::size_t n = report.count();
    std::size_t wordsFrom = 0; // a line of words is not read inside the rows just taken
    for (std::size_t i = 0; i < n; ++i) {
        const std::string_view bytes = report.line(i);
        if (isBlank(bytes)) {
            continue;
        }
        const std::u16string line = units(bytes, report.encoding());
        if (const auto rule = columnRule(line)) {
            // The column line is right above, or above one blank line (a report printed
            // with every line doubled).
            std::optional<std::size_t> header;
            for (std::size_t up = 1; up <= 2 && up <= i; ++up) {
                if (!isBlank(report.line(i - up))) {
                    header = i - up;
                    break;
                }
            }
            if (header) {
                const std::u16string words = units(report.line(*header), report.encoding());
                if (!columnRule(words) && !separator(words)) {
                    if (!tables.empty() && tables.back().header == *header) {
                        tables.pop_back(); // read by its words first
                    }
                    tables.push_back({*header, i + 1, namedByRule(words, *rule)});
                    wordsFrom = i + 1;
                }
            }
            continue;
        }
        if (i >= wordsFrom && !separator(line)) {
            if (auto table = byWords(report, i, line)) {
                wordsFrom = table->firstRow + 1;
                tables.push_back(std::move(*table));
            }
        }
    }
    return tables;
}

std::string columnsJson(const std::vector<ColumnTable>& tables) {
    std::string json = "[";
    for (const ColumnTable& table : tables) {
        if (json.size() > 1) {
            json += ',';
        }
        json += '[' + std::to_string(table.header) + ',' + std::to_string(table.firstRow) + ",[";
        for (std::size_t k = 0; k < table.columns.size(); ++k) {
            json += (k ? ",[" : "[") + std::to_string(table.columns[k].start) + ",\"";
            for (const char c : table.columns[k].name) {
                const auto b = static_cast<unsigned char>(c);
                if (c == '"' || c == '\\') {
                    json += '\\';
                    json += c;
                } else if (b < 0x20) {
                    static constexpr std::string_view kHex = "0123456789abcdef";
                    json += "\\u00";
                    json += kHex[b >> 4];
                    json += kHex[b & 0xF];
                } else {
                    json += c;
                }
            }
            json += "\"]";
        }
        json += "]]";
    }
    return json + "]";
}

} // namespace report
