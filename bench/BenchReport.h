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

// rowBreak "\n" leaves the rows' breaks for loading to convert.
inline std::string makeBenchReport(std::size_t lines, std::string_view rowBreak = "\r\n") {
    std::string text;
    text.reserve(lines * 62);
    char row[96];
    for (std::size_t i = 0; i < lines;) {
        if (i % 60 == 0) {
            text += kBenchHeading;
            i += 3;
            continue;
        }
        std::snprintf(row, sizeof row, "%5zu %-23s %3zu %c %-12s %7s", i, "Runner Invented-Name",
                      20 + i % 50, i % 2 ? 'F' : 'M', "Harbourtown", "41:07");
        text.append(row).append(rowBreak);
        ++i;
    }
    return text;
}
