// Loads, removes the heading from, wraps and saves very large and very strange reports,
// each in a child process, and prints the outcome and the child's peak memory against
// the report's size. Usage: big_reports [FOLDER]  (default: the temporary folder)

#include "BenchReport.h"
#include "report/Conversion.h"
#include "report/DeleteHeaders.h"
#include "report/LineList.h"
#include "report/Page.h"
#include "system/Errors.h"
#include "system/SafeSave.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// One report to try: name labels its row in the table, and write fills the already opened file in
// the parent, before the child exists.
struct Case {
    std::string name;
    std::function<void(std::ofstream&)> write;
};

} // namespace

int main(int argc, char** argv) {
    const std::filesystem::path dir =
        argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::temp_directory_path();
    // The last two cases capture this by reference and straddle it, one with exactly this many
    // bytes and one with a single byte more.
    const std::size_t capacity = report::LineList::kDefaultCapacity;
    const std::vector<Case> cases = {
        {"1,000,000 lines",
         [](std::ofstream& o) { o << makeBenchReport(1'000'000, {.rowBreak = "\n"}); }},
        {"one 50 MB line", [](std::ofstream& o) { o << std::string(50u << 20, 'x'); }},
        {"only line breaks (LF)", [](std::ofstream& o) { o << std::string(20u << 20, '\n'); }},
        {"random bytes",
         [](std::ofstream& o) {
             // The fixed seed gives the same bytes on every run, so figures from different runs
             // can be compared.
             std::mt19937_64 rng(7);
             std::string bytes(32u << 20, '\0');
             for (auto& b : bytes) {
                 b = static_cast<char>(rng() % 255 + 1); // no NUL: the whole file counts
             }
             o << bytes;
         }},
        {"at the capacity limit", [&](std::ofstream& o) { o << std::string(capacity, 'y'); }},
        {"one byte over the limit", [&](std::ofstream& o) { o << std::string(capacity + 1, 'y'); }},
    };
    std::printf("%-26s %12s %14s %28s\n", "report", "size (MB)", "peak RSS (MB)", "outcome");
    for (const auto& c : cases) {
        const auto path = dir / "talvora-big.rpt";
        {
            // The inner block closes the stream, which flushes it, before the size is taken and
            // the child reads the file.
            std::ofstream out(path, std::ios::binary);
            c.write(out);
        }
        const double size = static_cast<double>(std::filesystem::file_size(path)) / (1 << 20);
        int pipeFds[2];
        if (::pipe(pipeFds) != 0) {
            return 1;
        }
        // A process's peak memory never falls again, so each case gets its own child. The child
        // leaves through _exit, which keeps it from printing table rows still buffered from the
        // parent a second time.
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(pipeFds[0]);
            std::string outcome = "page written";
            try {
                report::LineList rep;
                rep.loadFromFile(path.string());
                // The window's Open, Delete Headers (undo kept) and Save As.
                report::Conversion conversion(std::move(rep));
                conversion.markHeading(kBenchHeading);
                // Held until the page is written, so the memory that undo needs counts towards the
                // peak.
                const report::Removed taken =
                    conversion.removeKeeping(conversion.copiesOfMarked(report::Runs::Once));
                sys::writeFileAtomically(
                    (dir / "talvora-big.html").string(),
                    [&conversion](sys::BlockWriter& out) { conversion.writePage(out); });
            } catch (const sys::ReportError& e) {
                outcome = e.what();
            }
            rusage ru{};
            ::getrusage(RUSAGE_SELF, &ru);
            // The reply is the peak in kB, a space, then the outcome: "51200 page written" is read
            // back as 50.0 MB and "page written". The number holds no space, so the first one
            // always splits the two.
            outcome = std::to_string(ru.ru_maxrss) + " " + outcome;
            (void)!::write(pipeFds[1], outcome.data(), outcome.size());
            ::_exit(0);
        }
        ::close(pipeFds[1]);
        std::string reply;
        char buf[256];
        // A read may return only part of the reply. The loop ends once no write end is open, which
        // is why the parent closes its own copy first.
        for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;) {
            reply.append(buf, static_cast<std::size_t>(n));
        }
        ::close(pipeFds[0]);
        ::waitpid(pid, nullptr, 0);
        const double peak = std::stod(reply.substr(0, reply.find(' '))) / 1024;
        std::printf("%-26s %12.1f %14.1f %28s   (%.1fx the report)\n", c.name.c_str(), size, peak,
                    reply.substr(reply.find(' ') + 1).c_str(), peak / size);
        std::filesystem::remove(path);
        std::filesystem::remove(dir / "talvora-big.html");
    }
    // A report that was refused still counts as a result: it shows in the outcome column, not in
    // the exit status.
    return 0;
}
