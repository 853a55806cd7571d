#include "cli/Watch.h"

#include "cli/Batch.h"
#include "cli/Index.h"
#include "system/Clock.h"
#include "system/Descriptors.h"
#include "system/Errors.h"
#include "system/FolderWatch.h"
#include "system/Paths.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <utility>

namespace cli {

namespace {

// What a shell's *.rpt matches, in any letter case.
bool isReportName(std::string_view name) {
    if (name.size() <= 4 || name.front() == '.') {
        return false;
    }
    std::string end(name.substr(name.size() - 4));
    std::transform(end.begin(), end.end(), end.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
    return end == ".rpt";
}

// A folder watched: every report in it, or only the reports named in it.
struct Folder {
    std::string path;
    std::string real; // path with its links resolved: where a report found in it must be
    bool all = false;
    std::map<std::string, std::string> named; // file name -> the report as it was given
    int wd = -1;

    // The report a file of this folder is, if it is one.
    std::optional<std::string> reportFor(const std::string& name) const {
        if (const auto it = named.find(name); it != named.end()) {
            return it->second;
        }
        if (all && isReportName(name)) {
            return (std::filesystem::path(path) / name).string();
        }
        return std::nullopt;
    }
};

class Watcher {
  public:
    Watcher(const WatchPlan& plan, const Settings& settings, Console& console)
        : plan_(plan), settings_(settings), forced_(settings), console_(console) {
        forced_.force = true;
    }

    int run() {
        if (plan_.index && !settings_.force && sys::fileExists(*plan_.index)) {
            console_.message(*plan_.index + " already exists; use -f to replace it");
            return 1;
        }
        if (!start()) {
            return 1;
        }
        for (const auto& [key, folder] : folders_) {
            if (folder.all) {
                for (const std::string& report : reportsIn(folder)) {
                    know(report, &folder);
                }
            }
        }
        std::vector<std::string> first = known_;
        if (plan_.pollSeconds > 0) {
            for (const std::string& report : first) {
                seen_[report] = sys::fileState(report);
            }
        }
        if (!convertAll(first)) {
            return 0;
        }
        if (!settings_.quiet) {
            console_.message(watchingText());
        }
        return plan_.pollSeconds > 0 ? pollLoop() : notifyLoop();
    }

  private:
    // Stops SIGINT and SIGTERM from ending us midway: they are read between pages.
    // Prepares the kernel's notification unless polling.
    bool start() {
        if (const auto failure = kernel_.start(plan_.pollSeconds <= 0)) {
            console_.message(*failure);
            return false;
        }
        for (const std::string& target : plan_.targets) {
            if (!addTarget(target)) {
                return false;
            }
        }
        return true;
    }

    bool addTarget(const std::string& target) {
        std::error_code error;
        const bool isFolder = std::filesystem::is_directory(target, error);
        if (isFolder && !plan_.page.empty()) {
            console_.message("-o names the page of one REPORT; " + target + " is a folder: use -d");
            return false;
        }
        const std::filesystem::path path(target);
        std::string folderPath = isFolder ? target : path.parent_path().string();
        if (folderPath.empty()) {
            folderPath = ".";
        }
        Folder* folder = addFolder(folderPath);
        if (folder == nullptr) {
            return false;
        }
        if (isFolder) {
            folder->all = true;
        } else {
            folder->named.emplace(path.filename().string(), target);
            know(target);
        }
        return true;
    }

    Folder* addFolder(const std::string& path) {
        std::string failure;
        const auto state = sys::fileState(path, &failure);
        if (!state) {
            console_.message("cannot watch " + path + ": " + failure);
            return nullptr;
        }
        std::error_code error;
        if (!std::filesystem::is_directory(path, error)) {
            console_.message("cannot watch " + path + ": not a folder");
            return nullptr;
        }
        const sys::FileIdentity key = state->id;
        if (const auto it = folders_.find(key); it != folders_.end()) {
            return &it->second;
        }
        Folder folder;
        folder.path = path;
        folder.real = sys::realPath(path);
        const auto wd = kernel_.add(path, failure);
        if (!wd) {
            console_.message("cannot watch " + path + ": " + failure);
            return nullptr;
        }
        folder.wd = *wd;
        if (folder.wd >= 0) {
            byWatch_[folder.wd] = key;
        }
        return &folders_.emplace(key, std::move(folder)).first->second;
    }

    // The reports in a folder, by name.
    static std::vector<std::string> reportsIn(const Folder& folder) {
        std::vector<std::string> names = sys::filesIn(folder.path);
        std::erase_if(names, [](const std::string& name) { return !isReportName(name); });
        std::sort(names.begin(), names.end());
        std::vector<std::string> reports;
        for (const std::string& name : names) {
            reports.push_back(*folder.reportFor(name));
        }
        return reports;
    }

    // Adds a report found, with its page, planned against every report known before it,
    // so that the earlier of two reports with one page keeps it.
    // A report found in a folder (not named) is read only where it lies in that folder.
    void know(const std::string& report, const Folder* foundIn = nullptr) {
        if (!planned_.contains(report)) {
            planned_.emplace(report, pages_.items().size());
            known_.push_back(report);
            pages_.add({report});
            if (foundIn != nullptr &&
                !foundIn->named.contains(report.substr(sys::fileNameStart(report)))) {
                confinedTo_.emplace(report, foundIn->real);
            }
        }
    }

    // Whether the open report `fd` is a file in (or below) the folder that `report` was
    // found in: a link there may point anywhere, and a private file must not be published.
    bool inItsFolder(const std::string& report, int fd) const {
        const auto folder = confinedTo_.find(report);
        if (folder == confinedTo_.end()) {
            return true;
        }
        const std::string real = sys::realPath(report);
        if (real.empty()) {
            return false;
        }
        const std::string& in = folder->second;
        const bool below = !in.empty() && real.size() > in.size() && real.starts_with(in) &&
                           (in.back() == '/' || real[in.size()] == '/');
        // The file opened, not one a link was changed to since.
        return below && sys::isFileAt(fd, real);
    }

    const Planned& planOf(const std::string& report) const {
        return pages_.items()[planned_.at(report)];
    }

    bool stopAsked() { return kernel_.stopAsked(); }

    // Converts each report in turn, then writes the index once for the pages written;
    // false when a signal asked to stop.
    bool convertAll(const std::vector<std::string>& reports) {
        bool stopped = false;
        for (const std::string& report : reports) {
            if (stopAsked()) {
                stopped = true;
                break;
            }
            if (convert(report) == Result::OpenForWriting) {
                changed_.insert(report); // to be looked at again
            } else {
                changed_.erase(report);
            }
        }
        if (indexChanged_) {
            indexChanged_ = false;
            writeTheIndex();
        }
        return !stopped && !stopAsked();
    }

    void writeTheIndex() {
        std::vector<report::IndexEntry> entries;
        for (const auto& [name, entry] : indexed_) {
            entries.push_back(entry);
        }
        try {
            writeIndexFile(*plan_.index, entries, settings_.lang, plan_.refresh, true);
        } catch (const sys::ReportError& e) {
            console_.message(sys::timeOfDayNow() + " " + e.what());
            return;
        }
        if (plan_.publisher != nullptr) {
            plan_.publisher->put(*plan_.index);
        }
    }

    enum class Result { Done, OpenForWriting };

    Result convert(const std::string& report) {
        const Planned& item = planOf(report);
        if (item.error) {
            console_.message(sys::timeOfDayNow() + " " + *item.error);
            return Result::Done;
        }
        // A read lease is refused while anyone has the report open for writing, and while
        // we hold it a writer's open waits: what is read is a closed report, whole.
        std::error_code openError;
        sys::UniqueFd lease = sys::openWithoutWaiting(report, openError);
        if (!lease && confinedTo_.contains(report)) {
            // Opened again by name, it might be another file by now.
            const sys::ReportError error = sys::EFOpenError(report, openError);
            console_.message(sys::timeOfDayNow() + " " + error.what());
            return Result::Done;
        }
        if (lease && !inItsFolder(report, lease.get())) {
            console_.message(sys::timeOfDayNow() + " " + report +
                             ": a link out of the watched folder; not followed");
            return Result::Done;
        }
        if (lease) {
            if (!sys::isRegularFile(lease.get())) {
                console_.message(sys::timeOfDayNow() + " " + report + ": not a file");
                return Result::Done;
            }
            if (sys::takeReadLease(lease.get()) == sys::ReadLease::OpenForWriting) {
                if (secondLook_ && waiting_.insert(report).second && !settings_.quiet) {
                    console_.message(sys::timeOfDayNow() + " " + report +
                                     " is open for writing; converting it once closed");
                }
                return Result::OpenForWriting;
            }
        }
        waiting_.erase(report);
        const bool ours = written_.contains(item.job.page);
        try {
            std::size_t removed = 0;
            Job job = item.job;
            job.fd = lease ? lease.get() : -1; // the file whose lease is held, read once
            std::string title;
            auto page =
                convertUnfinished(job, ours ? forced_ : settings_, console_, &title, &removed);
            lease.reset(); // read: the writer may go on while the page is flushed
            if (page) {
                page->finish();
            }
            written_.insert(item.job.page);
            if (plan_.publisher != nullptr) {
                plan_.publisher->put(item.job.page);
            }
            if (plan_.index) {
                report::IndexEntry entry = indexEntry(item.job.page, title);
                indexed_[entry.file] = std::move(entry);
                indexChanged_ = true;
            }
            if (!settings_.quiet) {
                console_.message(sys::timeOfDayNow() + " " + report + " -> " + item.job.page +
                                 removedText(removed));
            }
        } catch (const std::exception&) {
            console_.message(sys::timeOfDayNow() + " " + failureText(report, Naming::Always));
        }
        return Result::Done;
    }

    std::string removedText(std::size_t removed) const {
        if (!settings_.headerFile && !settings_.headerLines && !settings_.autoHeader) {
            return "";
        }
        return ", " + std::to_string(removed) + (removed == 1 ? " copy" : " copies") +
               " of the heading removed";
    }

    std::string watchingText() const {
        std::size_t folders = 0;
        std::size_t named = 0;
        for (const auto& [key, folder] : folders_) {
            folders += folder.all ? 1 : 0;
            named += folder.named.size();
        }
        std::string what;
        if (folders > 0) {
            what = std::to_string(folders) + (folders == 1 ? " folder" : " folders");
        }
        if (named > 0) {
            what += (what.empty() ? "" : " and ") + std::to_string(named) +
                    (named == 1 ? " report" : " reports");
        }
        const std::string how =
            plan_.pollSeconds > 0 ? ", looking every " + secondsText(plan_.pollSeconds) + " s" : "";
        return "watching " + what + how + "; Ctrl+C stops";
    }

    static std::string secondsText(double seconds) {
        std::string text = std::to_string(seconds);
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') {
            text.pop_back();
        }
        return text;
    }

    int notifyLoop() {
        // The kernel tells of a close a moment before the writer's file counts as closed:
        // a report found still open for writing is looked at once more, shortly after.
        constexpr int kRecheckMs = 50;
        bool recheck = !changed_.empty();
        for (;;) {
            const auto woken = kernel_.wait(recheck ? kRecheckMs : -1);
            if (woken == sys::FolderWatch::Woken::Failed) {
                console_.message("cannot wait for changes: " + kernel_.failure());
                return 1;
            }
            if (stopAsked()) {
                return 0;
            }
            std::vector<std::string> pending;
            std::set<std::string> queued;
            const auto queue = [&](const std::string& report) {
                if (queued.insert(report).second) {
                    pending.push_back(report);
                }
            };
            const bool timedOut = woken == sys::FolderWatch::Woken::TimedOut;
            if (timedOut) {
                for (const std::string& report : changed_) {
                    queue(report);
                }
                changed_.clear();
            }
            secondLook_ = timedOut;
            for (const auto& event : kernel_.events()) {
                using Kind = sys::FolderWatch::Event::Kind;
                if (event.kind == Kind::Lost) {
                    // Changes were lost: every report may have changed.
                    for (const std::string& report : everyReport()) {
                        queue(report);
                    }
                    continue;
                }
                const auto key = byWatch_.find(event.folder);
                if (key == byWatch_.end()) {
                    continue;
                }
                Folder& folder = folders_.at(key->second);
                if (event.kind == Kind::FolderGone) {
                    console_.message(sys::timeOfDayNow() + " " + folder.path +
                                     " was removed or moved; no longer watched");
                    folders_.erase(key->second);
                    byWatch_.erase(key);
                    continue;
                }
                if (const auto report = folder.reportFor(event.name)) {
                    know(*report, &folder);
                    queue(*report);
                }
            }
            if (!convertAll(pending)) {
                return 0;
            }
            if (timedOut) {
                changed_.clear(); // still open after the second look: its close will tell
            }
            recheck = !changed_.empty();
            if (folders_.empty()) {
                console_.message("nothing left to watch");
                return 1;
            }
        }
    }

    // Every report known, and any new one in the folders.
    std::vector<std::string> everyReport() {
        for (const auto& [key, folder] : folders_) {
            if (folder.all) {
                for (const std::string& report : reportsIn(folder)) {
                    know(report, &folder);
                }
            }
        }
        return known_;
    }

    int pollLoop() {
        secondLook_ = true; // nothing looks sooner than the next interval
        const int interval = static_cast<int>(std::ceil(plan_.pollSeconds * 1000));
        for (;;) {
            if (kernel_.wait(interval) == sys::FolderWatch::Woken::Failed) {
                console_.message("cannot wait: " + kernel_.failure());
                return 1;
            }
            if (stopAsked()) {
                return 0;
            }
            // A report converts once it has looked the same for one whole interval.
            std::vector<std::string> steady;
            for (const std::string& report : everyReport()) {
                const auto now = sys::fileState(report);
                auto [last, isNew] = seen_.try_emplace(report, std::nullopt);
                if (isNew || now != last->second) {
                    last->second = now;
                    if (now) {
                        changed_.insert(report);
                    } else {
                        changed_.erase(report);
                    }
                } else if (changed_.contains(report)) {
                    steady.push_back(report);
                }
            }
            if (!convertAll(steady)) {
                return 0;
            }
        }
    }

    const WatchPlan& plan_;
    const Settings& settings_;
    Settings forced_; // for the pages this run wrote itself
    Console& console_;
    sys::FolderWatch kernel_;
    std::map<sys::FileIdentity, Folder> folders_;
    std::map<int, sys::FileIdentity> byWatch_;
    std::vector<std::string> known_; // in the order found
    PagePlan pages_{plan_.page, plan_.folder};
    std::map<std::string, std::size_t> planned_;        // report -> its place in pages_
    std::map<std::string, std::string> confinedTo_;     // report found in a folder -> its real path
    std::set<std::string> written_;                     // pages
    std::map<std::string, report::IndexEntry> indexed_; // by the page's name, for the index
    bool indexChanged_ = false;
    // Whether a report found open for writing is told of: not on a first look after a
    // close, which may come a moment before the writer's file counts as closed.
    bool secondLook_ = false;
    std::set<std::string> waiting_; // reports open for writing when last tried
    // Reports changed and not yet converted: open for writing, or (polling) not yet steady.
    std::set<std::string> changed_;
    std::map<std::string, std::optional<sys::FileState>> seen_; // polling
};

} // namespace

int watch(const WatchPlan& plan, const Settings& settings, Console& console) {
    return Watcher(plan, settings, console).run();
}

} // namespace cli
