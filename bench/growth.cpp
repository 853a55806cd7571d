// Times DeleteHeaders on reports of 250,000, 1,000,000 and 4,000,000 lines (a heading
// every 60 lines), best of five runs each, and prints how the time grows: a linear scan
// grows four times for four times the lines, once the report no longer fits the
// processor's cache (a quarter-million-line report of 15 MB may).

#include "DeleteHeaders.h"
#include "LineList.h"

#include "BenchReport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

namespace {

report::LineList makeReport(std::size_t lines) {
    return report::LineList(makeBenchReport(lines));
}

double bestMs(std::size_t lines) {
    const report::LineList original = makeReport(lines);
    const report::LineList header(kBenchHeading);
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
