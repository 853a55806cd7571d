#include "cli/Batch.h"

#include "report/Errors.h"
#include "report/Page.h"

#include <atomic>
#include <filesystem>
#include <map>
#include <new>
#include <sched.h>
#include <system_error>
#include <thread>

namespace cli {

namespace {

// The one file a page path names: folders resolved as far as they exist, so that
// "a.html", "./a.html" and a path through a linked folder count as one page.
std::string fileKey(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path abs = fs::absolute(path, ec);
    if (ec) {
        return path;
    }
    fs::path canonical = fs::weakly_canonical(abs, ec);
    return (ec ? abs.lexically_normal() : canonical).string();
}

std::string inFolder(const std::string& folder, const std::string& proposed) {
    const std::size_t slash = proposed.rfind('/');
    const std::string name = slash == std::string::npos ? proposed : proposed.substr(slash + 1);
    if (folder.empty() || folder.back() == '/') {
        return folder + name;
    }
    return folder + "/" + name;
}

std::string describe(const Planned& item, bool many, const report::ReportError& e) {
    // A message that names no file is ambiguous among many reports.
    const std::string reportName = item.job.report == "-" ? "standard input" : item.job.report;
    return many && e.path().empty() ? reportName + ": " + messageFor(e) : messageFor(e);
}

} // namespace

std::vector<Planned> planPages(const std::vector<std::string>& reports, const std::string& page,
                               const std::optional<std::string>& folder) {
    std::vector<Planned> plan;
    std::map<std::string, std::string> claimed; // page file -> the report that has it
    for (const std::string& report : reports) {
        Planned item{{report, page}, std::nullopt};
        if (item.job.page.empty()) {
            const std::string proposed = report::DefaultPageName(report);
            item.job.page = report == "-" ? "-" : folder ? inFolder(*folder, proposed) : proposed;
        }
        if (item.job.page != "-") {
            const auto [at, isNew] = claimed.emplace(fileKey(item.job.page), report);
            if (!isNew) {
                item.error = item.job.page + " is also the page of " + at->second + "; " + report +
                             " not converted";
            }
        }
        plan.push_back(std::move(item));
    }
    return plan;
}

Outcome convertAll(const std::vector<Planned>& plan, const Settings& settings, unsigned threads,
                   Console& console) {
    const bool many = plan.size() > 1;
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> failed{0};
    auto work = [&] {
        for (std::size_t i = next++; i < plan.size(); i = next++) {
            const Planned& item = plan[i];
            console.started(item.job.report);
            std::optional<std::string> error = item.error;
            if (!error) {
                try {
                    convertOne(item.job, settings, console);
                } catch (const report::ReportError& e) {
                    error = describe(item, many, e);
                } catch (const std::bad_alloc&) {
                    error = many ? item.job.report + ": out of memory" : "out of memory";
                } catch (const std::exception& e) {
                    error = item.job.report + ": " + e.what();
                }
            }
            if (error) {
                ++failed;
                console.message(*error);
            }
            console.finished();
        }
    };
    const std::size_t count = std::min<std::size_t>(std::max(1u, threads), plan.size());
    std::vector<std::thread> pool;
    for (std::size_t t = 1; t < count; ++t) {
        try {
            pool.emplace_back(work);
        } catch (const std::system_error&) {
            break; // fewer threads only take longer
        }
    }
    work();
    for (auto& thread : pool) {
        thread.join();
    }
    console.close();
    return Outcome{plan.size() - failed, failed};
}

unsigned processorCount() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
        return static_cast<unsigned>(CPU_COUNT(&set));
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

} // namespace cli
