// Times DeleteHeaders on reports of 250,000, 1,000,000 and 4,000,000 lines (a heading
// every 60 lines), best of five runs each, and prints how the time grows: a linear scan
// grows four times for four times the lines, once the report no longer fits the
// processor's cache (a quarter-million-line report of 15 MB may).

#include "DeleteHeaders.h"
#include "LineList.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

namespace {

const std::string kHeading = "                 WINTER SERIES 10K\r\n"
                             "Place Name                    Age S Town         Time\r\n"
                             "===== ======================= === = ============ =======\r\n";

report::LineList makeReport(std::size_t lines) {
    std::string text;
    char row[96];
    for (std::size_t i = 0; i < lines;) {
        if (i % 60 == 0) {
            text += kHeading;
            i += 3;
            continue;
        }
        std::snprintf(row, sizeof row, "%5zu %-23s %3zu %c %-12s %7s\r\n", i,
                      "Runner Invented-Name", 20 + i % 50, i % 2 ? 'F' : 'M', "Harbourtown",
                      "41:07");
        text += row;
        ++i;
    }
    return report::LineList(std::move(text));
}

double bestMs(std::size_t lines) {
    const report::LineList original = makeReport(lines);
    const report::LineList header(kHeading);
    double best = 1e300;
    for (int run = 0; run < 5; ++run) {
        report::LineList rep = original;
        rep.count(); // index before the clock, as the window's list already is
        const auto start = std::chrono::steady_clock::now();
        report::DeleteHeaders(rep, header);
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

} // namespace

int main() {
    double previous = 0;
    for (const std::size_t lines : {250'000u, 1'000'000u, 4'000'000u}) {
        const double ms = bestMs(lines);
        std::printf("DeleteHeaders %8zu lines %8.1f ms", lines, ms);
        if (previous > 0) {
            std::printf("   growth for 4x the lines: %.2f", ms / previous);
        }
        std::printf("\n");
        previous = ms;
    }
    return 0;
}
