// Times the heading removal repeated until nothing more goes (rpt2html's default) on the
// worst reports known for it, against a plain report of as many lines: copies nested in
// each other so that every run could remove only the one that the last run joined.

#include "report/DeleteHeaders.h"
#include "report/LineList.h"

#include "BenchReport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

namespace {

const std::string kFirstPage = [] {
    std::string text;
    for (int i = 0; i < 14; ++i) {
        text += "first page line " + std::to_string(i) + "\r\n";
    }
    return text;
}();

// Best of five, in milliseconds, of the removal on a fresh copy of the report.
double bestMs(const std::string& text, const std::string& heading, bool repeated) {
    const report::LineList header(heading);
    double best = 1e300;
    for (int run = 0; run < 5; ++run) {
        report::LineList rep(text);
        rep.count(); // index before the clock, as loading leaves it
        const auto start = std::chrono::steady_clock::now();
        report::Remove(
            rep, report::FindCopies(rep, header,
                                    repeated ? report::Runs::UntilNoneLeft : report::Runs::Once));
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

// The first heading line m times, then the rest of the heading m times: each copy
// closes around the one inside it.
std::string nested(const std::string& firstLine, const std::string& rest, std::size_t m) {
    std::string text = kFirstPage;
    for (std::size_t i = 0; i < m; ++i) {
        text += firstLine;
    }
    for (std::size_t i = 0; i < m; ++i) {
        text += rest;
    }
    return text;
}

} // namespace

int main() {
    const std::size_t lines = 1'000'000;
    const std::string plain = makeBenchReport(lines);
    const double plainMs = bestMs(plain, kBenchHeading, true);
    std::printf("plain %zu lines: %.1f ms repeated, %.1f ms one run\n", lines, plainMs,
                bestMs(plain, kBenchHeading, false));

    const std::size_t firstEnd = kBenchHeading.find("\r\n") + 2;
    struct Case {
        const char* name;
        std::string text;
        std::string heading;
    };
    const Case cases[] = {
        {"A x500000 then B x500000, heading A B", nested("A\r\n", "B\r\n", lines / 2),
         "A\r\nB\r\n"},
        {"3-line heading nested 333333 deep",
         nested(kBenchHeading.substr(0, firstEnd), kBenchHeading.substr(firstEnd), lines / 3),
         kBenchHeading},
        {"40 lines of A as heading, 1000000 lines of A", nested("", "A\r\n", lines),
         nested("", "A\r\n", 40).substr(kFirstPage.size())},
        {"40 lines alike on 75 characters nested 25000 deep",
         nested(
             std::string(75, '=') + "\r\n",
             [] {
                 std::string rest;
                 for (int i = 1; i < 40; ++i) {
                     rest += std::string(75, '=') + (i == 39 ? "E\r\n" : "\r\n");
                 }
                 return rest;
             }(),
             lines / 40),
         [] {
             std::string heading;
             for (int i = 0; i < 40; ++i) {
                 heading += std::string(75, '=') + (i == 39 ? "E\r\n" : "\r\n");
             }
             return heading;
         }()},
    };
    for (const auto& c : cases) {
        const double ms = bestMs(c.text, c.heading, true);
        std::printf("worst %s: %.1f ms, %.1fx the plain report\n", c.name, ms, ms / plainMs);
    }
    return 0;
}
