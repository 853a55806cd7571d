// Times the heading finder on a million-line report and on the reports made to cost it
// most; then Delete Headers' removal on reports of 250,000, 1,000,000 and 4,000,000 lines (a
// heading every 60 lines), best of five runs each, and prints how the time grows: a linear scan
// grows four times for four times the lines, once the report no longer fits the
// processor's cache (a quarter-million-line report of 15 MB may).

#include "report/DeleteHeaders.h"
#include "report/FindHeading.h"
#include "report/LineList.h"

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
        report::Remove(rep, report::FindCopies(rep, header, report::Runs::Once));
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

template <class Work> double bestOfFive(const report::LineList& original, Work work) {
    double best = 1e300;
    for (int run = 0; run < 5; ++run) {
        report::LineList rep = original;
        rep.count();
        const auto start = std::chrono::steady_clock::now();
        work(rep);
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

// Reports made to cost the heading finder most, each of a million lines, against the
// plain report of the same length.
void findHeadingFigures() {
    constexpr std::size_t kLines = 1'000'000;
    std::string alike;
    std::string pages;
    std::string twice;
    std::string counting;
    std::string chars;
    std::string shortPages;
    for (std::size_t i = 0; i < kLines; ++i) {
        // One character a line: the report's opening printed again on every line, the
        // run alike never ending.
        chars += "a\r\n";
        // Pages of 4 lines, each with its counting page number: the most pages to compare.
        shortPages += i % 4 == 0 ? "Page " + std::to_string(i / 4 + 1) + "\r\n"
                                 : "row " + std::to_string(i) + "\r\n";
        // Every line a page number that counts, and every one 40 lines on with the same
        // shape: a page-number check for every line.
        counting += "Page " + std::to_string(i % 40 == 0 ? i / 40 : i) + " of results\r\n";
        alike += "===== ======================= === = ============ =======\r\n";
        // Pages of 81 lines, every line printed alike on every page: furniture everywhere.
        pages += "furniture line " + std::to_string(i % 81) + " of every page, alike\r\n";
    }
    for (std::size_t i = 0; i < kLines; ++i) {
        // A section printed twice: every line has one later copy.
        twice += "row " + std::to_string(i % (kLines / 2)) + " Runner Invented-Name 41:07\r\n";
    }
    const struct {
        const char* name;
        std::string text;
    } reports[] = {
        {"a heading every 60 lines", makeBenchReport(kLines)},
        {"every line alike", std::move(alike)},
        {"every line furniture", std::move(pages)},
        {"a section printed twice", std::move(twice)},
        {"every line a counting page number", std::move(counting)},
        {"one character a line", std::move(chars)},
        {"a numbered page every 4 lines", std::move(shortPages)},
    };
    for (const auto& r : reports) {
        const double ms = bestOfFive(report::LineList(r.text), [](report::LineList& rep) {
            if (const auto found = report::FindHeading(rep)) {
                report::Remove(rep, report::RemovalOf(rep, *found));
            }
        });
        std::printf("FindHeading %zu lines, %s: %.1f ms\n", kLines, r.name, ms);
    }
}

} // namespace

int main() {
    findHeadingFigures();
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
