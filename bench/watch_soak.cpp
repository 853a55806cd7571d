// The watch over a race day: rpt2html --watch converts a report rewritten 1,000 times,
// each rewrite awaited, and its memory is read before and after. The watch's memory must
// stay flat however long it runs.
// Usage: watch_soak RPT2HTML [REWRITES]

#include "BenchReport.h"

#include "support/Child.h"
#include "support/TempDir.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// The resident memory of a process in kB, from /proc.
long residentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::strtol(line.c_str() + 6, nullptr, 10);
        }
    }
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fputs("usage: watch_soak RPT2HTML [REWRITES]\n", stderr);
        return 2;
    }
    const int rewrites = argc > 2 ? std::atoi(argv[2]) : 1000;
    TempDir dir;
    const std::string report = dir.file("race.rpt");
    // Two versions of a 2,000-line report, as the timing program prints it again.
    const std::string versions[2] = {makeBenchReport(2000, {.race = 1, .formFeed = true}),
                                     makeBenchReport(2100, {.race = 1, .formFeed = true})};
    std::ofstream(report, std::ios::binary) << versions[0];

    Child watch(
        {argv[1], "--watch", "--auto-header", "--frame", "modern", "-d", dir.file("out"), report});
    const std::string done = " " + report + " -> ";
    if (!watch.waitForErr("; Ctrl+C stops")) {
        std::fprintf(stderr, "watch_soak: the watch did not start:\n%s", watch.err.c_str());
        return 1;
    }
    const long before = residentKb(watch.pid());
    const auto start = std::chrono::steady_clock::now();
    for (int i = 1; i <= rewrites; ++i) {
        std::ofstream(report, std::ios::binary | std::ios::trunc) << versions[i % 2];
        if (!watch.waitForErr(done, static_cast<std::size_t>(i) + 1)) {
            std::fprintf(stderr, "watch_soak: rewrite %d not converted:\n%s", i, watch.err.c_str());
            return 1;
        }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long after = residentKb(watch.pid());
    watch.signal(SIGINT);
    const int status = watch.wait();
    std::printf("watch soak: %d rewrites of a 2,000-line report: memory before %ld kB, after "
                "%ld kB (%+ld kB); %.1f ms from rewrite to page; exit status %d\n",
                rewrites, before, after, after - before, seconds * 1000 / rewrites, status);
    return status == 0 ? 0 : 1;
}
