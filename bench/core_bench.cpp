// Figures for the core on a generated one-million-line report with a heading every 60
// lines: loading, the heading removal and the whole conversion.

#include "report/Conversion.h"
#include "report/DeleteHeaders.h"
#include "report/LineList.h"
#include "report/Page.h"
#include "system/SafeSave.h"

#include "BenchReport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace {

constexpr std::size_t kLines = 1'000'000;

const std::string& reportPath() {
    static const std::string path = [] {
        const std::string p =
            (std::filesystem::temp_directory_path() / "talvora-bench.rpt").string();
        std::ofstream(p, std::ios::binary) << makeBenchReport(kLines, {.rowBreak = "\n"});
        return p;
    }();
    return path;
}

void BM_Load(benchmark::State& state) {
    reportPath(); // write the report before the clock starts
    for (auto _ : state) {
        report::LineList l;
        l.loadFromFile(reportPath());
        benchmark::DoNotOptimize(l.count());
    }
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

void BM_DeleteHeaders(benchmark::State& state) {
    report::LineList loaded;
    loaded.loadFromFile(reportPath());
    const report::LineList header(kBenchHeading);
    for (auto _ : state) {
        state.PauseTiming();
        report::LineList l = loaded;
        state.ResumeTiming();
        report::Remove(l, report::FindCopies(l, header, report::Runs::Once));
        benchmark::DoNotOptimize(l.count());
    }
}
BENCHMARK(BM_DeleteHeaders)->Unit(benchmark::kMillisecond);

void BM_WholeConversion(benchmark::State& state) {
    const std::string page =
        (std::filesystem::temp_directory_path() / "talvora-bench.html").string();
    for (auto _ : state) {
        report::LineList l;
        l.loadFromFile(reportPath());
        report::Conversion conversion(std::move(l));
        conversion.markHeading(kBenchHeading);
        conversion.remove(conversion.copiesOfMarked(report::Runs::UntilNoneLeft));
        sys::writeFileAtomically(
            page, [&conversion](sys::BlockWriter& out) { conversion.writePage(out); });
    }
    std::filesystem::remove(page);
}
BENCHMARK(BM_WholeConversion)->Unit(benchmark::kMillisecond);

// Reading a page frame of 40,000 {{title}} places and one {{report}}, all on one line
// (range 0) or one to a line (range 1): the same time either way.
void BM_FrameParse(benchmark::State& state) {
    const std::string_view breakAfter = state.range(0) == 0 ? "" : "\n";
    std::string frame = "<p>{{report}}</p>";
    for (int i = 0; i < 40000; ++i) {
        frame.append("<b>{{title}}</b>").append(breakAfter);
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(report::PageTemplate::parse(frame, "frame.html"));
    }
}
BENCHMARK(BM_FrameParse)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
