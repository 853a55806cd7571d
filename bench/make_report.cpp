// Writes the benchmarks' report to standard output, for the timing scripts: rows end in
// LF, the heading in CR LF. With RACE, each page starts with a form feed and the heading's
// title names the race.
// Usage: make_report LINES [RACE]

#include "BenchReport.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fputs("usage: make_report LINES [RACE]\n", stderr);
        return 2;
    }
    const std::size_t race = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 0;
    const std::string text =
        makeBenchReport(std::strtoul(argv[1], nullptr, 10),
                        {.rowBreak = "\n", .race = race, .formFeed = race != 0});
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() ? 0 : 1;
}
