#include "cli/Batch.h"

#include "report/Page.h"
#include "system/DeviceNames.h"
#include "system/Errors.h"
#include "system/Paths.h"
#include "system/SafeSave.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <new>
#include <set>
#include <system_error>
#include <thread>

namespace cli {

namespace {

std::string inFolder(const std::string& folder, const std::string& proposed) {
    return sys::inFolder(folder, std::string_view(proposed).substr(sys::fileNameStart(proposed)));
}

} // namespace

std::string failureText(const std::string& report, Naming naming) {
    const std::string name = report == "-" ? "standard input" : report;
    try {
        throw;
    } catch (const sys::ReportError& e) {
        const std::string message = e.what();
        // A message that names no file is ambiguous among many reports; a watch's line
        // always says which report it is about.
        const bool named = naming == Naming::Always ? message.find(report) != std::string::npos
                                                    : naming == Naming::Alone || !e.path().empty();
        return named ? message : name + ": " + message;
    } catch (const std::bad_alloc&) {
        return naming == Naming::Alone ? "out of memory" : name + ": out of memory";
    } catch (const std::exception& e) {
        return name + ": " + e.what();
    }
}

std::string fileKey(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path abs = fs::absolute(sys::pathFromUtf8(path), ec);
    if (ec) {
        return sys::nameCaseFolded(path);
    }
    fs::path canonical = fs::weakly_canonical(abs, ec);
    return sys::nameCaseFolded(sys::utf8Of(ec ? abs.lexically_normal() : canonical));
}

PagePlan::PagePlan(std::string page, std::optional<std::string> folder)
    : page_(std::move(page)), folder_(std::move(folder)) {}

bool PagePlan::isAReport(const std::string& path) const {
    const auto file = sys::identityOf(path);
    return reportKeys_.count(fileKey(path)) > 0 || (file && reportFiles_.count(*file) > 0);
}

void PagePlan::add(const std::vector<std::string>& reports) {
    // The run's reports by name and by file (a hard link is another name of one file):
    // no page may replace one, not even a report read before its page is written.
    for (const std::string& report : reports) {
        if (report == "-") {
            continue;
        }
        const std::string key = fileKey(report);
        reportKeys_.insert(key);
        const auto file = sys::identityOf(report);
        if (file) {
            reportFiles_.insert(*file);
        }
        // A report added now may be the page an earlier one was given.
        if (const auto at = claimed_.find(key); at != claimed_.end()) {
            Planned& earlier = items_[at->second];
            earlier.error = "the page " + earlier.job.page + " is a report of this run; " +
                            earlier.job.report + " not converted";
            claimed_.erase(at);
        }
    }
    for (const std::string& report : reports) {
        Planned item{{report, page_}, std::nullopt};
        if (item.job.page.empty()) {
            const std::string proposed = sys::DefaultPageName(report);
            item.job.page = report == "-" ? "-" : folder_ ? inFolder(*folder_, proposed) : proposed;
        }
        if (const std::string device = sys::deviceNamed(report); !device.empty()) {
            // Its page would be the device too: the device is the reason, not the page.
            item.error =
                sys::EFOpenError(report, device + " is a device on Windows, not a file").what();
        } else if (item.job.page == "-" || sys::PageWouldReplaceReport(item.job.page, report)) {
            // Standard output, or refused as the report itself when converted: no claim.
        } else if (isAReport(item.job.page)) {
            item.error = "the page " + item.job.page + " is a report of this run; " + report +
                         " not converted";
        } else {
            const auto [at, isNew] = claimed_.emplace(fileKey(item.job.page), items_.size());
            if (!isNew) {
                item.error = item.job.page + " is also the page of " +
                             items_[at->second].job.report + "; " + report + " not converted";
            }
        }
        items_.push_back(std::move(item));
    }
}

std::vector<Planned> planPages(const std::vector<std::string>& reports, const std::string& page,
                               const std::optional<std::string>& folder) {
    PagePlan plan(page, folder);
    plan.add(reports);
    return plan.items();
}

namespace {

// Finishes written pages on threads of their own, so that the disk is given many flushes
// at once rather than one after another, while the converting threads go on. Each page
// is still flushed before it is put in place.
class Finisher {
  public:
    // Called with each page's outcome: the error, if finishing it failed.
    using Done = std::function<void(const Planned&, std::optional<std::string>)>;

    // With no threads (one report: nothing to overlap) each page is finished as it comes.
    Finisher(bool many, Done done, std::size_t threads) : many_(many), done_(std::move(done)) {
        for (std::size_t t = 0; t < threads; ++t) {
            try {
                threads_.emplace_back([this] { run(); });
            } catch (const std::system_error&) {
                break; // fewer flushes at once only take longer
            }
        }
    }
    Finisher(const Finisher&) = delete;
    Finisher& operator=(const Finisher&) = delete;

    ~Finisher() {
        {
            const std::lock_guard lock(mutex_);
            closing_ = true;
        }
        ready_.notify_all();
        for (auto& thread : threads_) {
            thread.join();
        }
        // The pages' names, once for each folder rather than once for each page.
        for (const std::string& folder : folders_) {
            sys::syncFolder(folder);
        }
    }

    void add(const Planned& item, sys::PendingFile page) {
        if (threads_.empty()) {
            finish(item, page);
            return;
        }
        std::unique_lock lock(mutex_);
        // Each waiting page holds a descriptor: only so many wait.
        room_.wait(lock, [this] { return waiting_.size() < kMaxWaiting; });
        waiting_.push_back({&item, std::move(page)});
        lock.unlock();
        ready_.notify_one();
    }

  private:
    static constexpr std::size_t kMaxWaiting = 64;

    struct Waiting {
        const Planned* item;
        sys::PendingFile page;
    };

    void run() {
        for (;;) {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [this] { return closing_ || !waiting_.empty(); });
            if (waiting_.empty()) {
                return;
            }
            Waiting next = std::move(waiting_.front());
            waiting_.pop_front();
            lock.unlock();
            room_.notify_one();
            finish(*next.item, next.page);
        }
    }

    void finish(const Planned& item, sys::PendingFile& page) {
        std::optional<std::string> error;
        try {
            page.finish(false);
            const std::lock_guard lock(mutex_);
            folders_.insert(page.folder());
        } catch (const std::exception&) {
            error = failureText(item.job.report, many_ ? Naming::AmongMany : Naming::Alone);
        }
        done_(item, std::move(error));
    }

    bool many_;
    Done done_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::condition_variable room_;
    std::deque<Waiting> waiting_;
    bool closing_ = false;
    std::set<std::string> folders_;
    std::vector<std::thread> threads_;
};

} // namespace

Outcome convertAll(const std::vector<Planned>& plan, const Settings& settings, unsigned threads,
                   Console& console) {
    const bool many = plan.size() > 1;
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> failed{0};
    std::atomic<std::size_t> upToDate{0};
    std::vector<std::optional<std::string>> titles(plan.size());
    auto done = [&](const Planned& item, std::optional<std::string> error) {
        if (error) {
            titles[static_cast<std::size_t>(&item - plan.data())].reset();
            ++failed;
            console.message(*error);
        }
        console.finished();
    };
    {
        // Flushes mostly wait on the disk: more of them at once than there are processors.
        constexpr std::size_t kFlushThreads = 8;
        Finisher finisher(many, done, many ? kFlushThreads : 0);
        auto work = [&] {
            for (std::size_t i = next++; i < plan.size(); i = next++) {
                const Planned& item = plan[i];
                console.started(item.job.report);
                std::optional<std::string> error = item.error;
                if (!error) {
                    try {
                        std::string title;
                        auto page = convertUnfinished(item.job, settings, console, &title);
                        titles[i] = std::move(title);
                        if (item.upToDate) {
                            ++upToDate; // the new page is dropped unwritten
                            console.finished();
                            continue;
                        }
                        if (page) {
                            finisher.add(item, std::move(*page));
                            continue;
                        }
                    } catch (const std::exception&) {
                        error =
                            failureText(item.job.report, many ? Naming::AmongMany : Naming::Alone);
                    }
                }
                done(item, std::move(error));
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
    } // every page finished
    console.close();
    return Outcome{plan.size() - failed - upToDate, failed, upToDate, std::move(titles)};
}

} // namespace cli
