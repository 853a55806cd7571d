#pragma once

#include <cstdio>
#include <string>
#include <string_view>

// The report every benchmark times: rows of results under a three-line heading that
// starts each page of 60 lines.
inline const std::string kBenchHeading =
    "                 WINTER SERIES 10K\r\n"
    "Place Name                    Age S Town         Time\r\n"
    "===== ======================= === = ============ =======\r\n";

struct BenchReportShape {
    std::string_view rowBreak = "\r\n"; // "\n" leaves the rows' breaks for loading to convert
    std::size_t race = 0;               // when not 0, the heading's title names the race
    bool formFeed = false;              // each page starts with a form feed, as printed
};

inline std::string makeBenchReport(std::size_t lines, const BenchReportShape& shape = {}) {
    // Built by appending: inserting into the string trips a false GCC 12 -Wrestrict.
    std::string heading;
    if (shape.formFeed) {
        heading += '\f';
    }
    const std::size_t titleEnd = kBenchHeading.find("\r\n");
    heading.append(kBenchHeading, 0, titleEnd);
    if (shape.race != 0) {
        heading += " - RACE ";
        heading += std::to_string(shape.race);
    }
    heading.append(kBenchHeading, titleEnd);
    std::string text;
    text.reserve(lines * 62);
    char row[96];
    for (std::size_t i = 0; i < lines;) {
        if (i % 60 == 0) {
            text += heading;
            i += 3;
            continue;
        }
        std::snprintf(row, sizeof row, "%5zu %-23s %3zu %c %-12s %7s", i, "Runner Invented-Name",
                      20 + i % 50, i % 2 ? 'F' : 'M', "Harbourtown", "41:07");
        text.append(row).append(shape.rowBreak);
        ++i;
    }
    return text;
}
