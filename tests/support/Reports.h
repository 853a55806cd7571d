#pragma once

// Reports as timing programs print them, with invented names: result rows, page
// furniture, and the sections of reports that print no page heading (events, heats,
// teams' tables, laps, a series' races). Each line knows whether it is later pages'
// furniture, which the heading finder must remove and nothing else.

#include <cstddef>
#include <string>
#include <vector>

namespace reports {

struct Line {
    std::string text;
    bool goes = false; // a later page's furniture
};
using Report = std::vector<Line>;

inline Report operator+(Report a, const Report& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline Report keep(const std::vector<std::string>& lines) {
    Report r;
    for (const auto& l : lines) {
        r.push_back({l, false});
    }
    return r;
}

inline Report go(const std::vector<std::string>& lines) {
    Report r;
    for (const auto& l : lines) {
        r.push_back({l, true});
    }
    return r;
}

inline std::string padded(std::string s, std::size_t width) {
    s.resize(std::max(width, s.size()), ' ');
    return s;
}

inline std::string rightAligned(const std::string& s, std::size_t width) {
    return std::string(width > s.size() ? width - s.size() : 0, ' ') + s;
}

inline std::string runnerName(int k) {
    static const char* first[] = {"Ada",  "Bram", "Cleo", "Dov", "Esme", "Fenn", "Gwen",
                                  "Hugo", "Isla", "Jory", "Kit", "Lorn", "Mave"};
    static const char* last[] = {"Ashdown",  "Brackley", "Cordwell", "Dunmore",
                                 "Elsworth", "Fairley",  "Gorse",    "Hartwell",
                                 "Ivesby",   "Jessop",   "Kettle"};
    return std::string(first[k % 13]) + " " + last[(k / 13 + k) % 11];
}

inline std::string clock(int seconds) {
    const int m = seconds / 60;
    const int s = seconds % 60;
    return std::to_string(m) + ":" + (s < 10 ? "0" : "") + std::to_string(s);
}

// A road race's result row: place, name, age, town, time. Races of a series give their
// runners from `field` on.
inline std::string resultRow(int place, int field = 0) {
    static const char* towns[] = {"Millbrook", "Eastfold", "Harrowgate", "Silverdale", "Pellworth"};
    return rightAligned(std::to_string(place), 5) + "  " +
           padded(runnerName(place * 7 + field), 22) + std::to_string(18 + place * 13 % 50) + "  " +
           padded(towns[place % 5], 12) + clock(1500 + place * 9);
}

inline Report resultRows(int from, int to, int field = 0) {
    Report r;
    for (int p = from; p <= to; ++p) {
        r.push_back({resultRow(p, field), false});
    }
    return r;
}

// A swim event's table: its title, its own rule and column lines, its swimmers.
inline Report swimEvent(int number, int swimmers, int firstSwimmer) {
    Report r = keep({"Event " + std::to_string(number) + "  Girls 13-14 " +
                         std::to_string(50 << (number % 3)) + " Yard Freestyle",
                     "===============================================================",
                     "    Name                    Age Team                 Finals Time",
                     "==============================================================="});
    for (int s = 0; s < swimmers; ++s) {
        const int k = firstSwimmer + s;
        r.push_back({rightAligned(std::to_string(s + 1), 3) + " " + padded(runnerName(k), 24) +
                         std::to_string(13 + k % 2) + "  " + padded("Lakeside Otters", 20) + " x" +
                         clock(60 + (k * 37 + number * 11) % 200) + "." +
                         std::to_string(10 + k * 7 % 89),
                     false});
    }
    return r;
}

// A heat's heading with the wind reading, and its lanes: `lines` lines in all.
inline Report heat(int number, int of, int lines) {
    Report r =
        keep({"Heat " + std::to_string(number) + " of " + std::to_string(of) + "     wind +" +
                  std::to_string(number * 3 % 10) + "." + std::to_string(number * 7 % 10),
              "Lane Name                    Year School              Finals",
              "---- ----------------------- ---- ------------------- ------"});
    for (int l = 1; r.size() < static_cast<std::size_t>(lines); ++l) {
        r.push_back({rightAligned(std::to_string(l), 4) + " " +
                         padded(runnerName(number * 9 + l), 24) + "SR   " +
                         padded("Northvale High", 20) + "1" + std::to_string(number % 10) + "." +
                         std::to_string(10 + l * 3),
                     false});
    }
    return r;
}

// A team's scoring table, `lines` lines long with its own column and rule lines.
inline Report teamTable(int team, int lines) {
    static const char* teams[] = {"Northvale", "Eastfold",  "Harrowgate", "Silverdale",
                                  "Pellworth", "Kingsmere", "Oakhollow",  "Westby"};
    Report r = keep({std::to_string(team + 1) + ". " + teams[team % 8] + " Harriers   " +
                         std::to_string(40 + team * 23) + " points",
                     "   Place Name                      Time    Points",
                     "   ----- ------------------------ ------- ------"});
    for (int k = 1; r.size() + 1 < static_cast<std::size_t>(lines); ++k) {
        r.push_back({"   " + rightAligned(std::to_string(team * 5 + k * 11), 5) + " " +
                         padded(runnerName(team * 31 + k), 25) + clock(1000 + k * 17 + team) +
                         "  " + std::to_string(team * 5 + k * 11),
                     false});
    }
    r.push_back({"", false});
    return r;
}

} // namespace reports
