/*
 * Sends finished pages to a mounted share, or to a server through a module loaded at run time, on
 * one worker thread. put() files a page in a map under its file name and wakes the worker, which
 * takes the entry due first, reads the file and hands the bytes to the transport with the mutex
 * released. The outcome goes to arrived() or failed(), which drop the entry or give it a later due
 * time. finish() waits until the map is empty and no upload is running. URL parsing goes through
 * the same module, so a target is parsed before a Publisher is built from it.
 */
#include "cli/Publish.h"

#include "cli/Remote.h"

#include "system/Clock.h"
#include "system/Errors.h"
#include "system/Module.h"
#include "system/Paths.h"
#include "system/Process.h"
#include "system/SafeSave.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

namespace cli {

namespace {

using Clock = std::chrono::steady_clock;

// A mounted share: the same safe save as a page on the local disk.
class FileTransport : public Transport {
  public:
    explicit FileTransport(const PublishTarget& target) : folder_(target.folder) {}

    void put(const std::string& name, const std::string& bytes) override {
        try {
            sys::writeFileAtomically(folder_ + name, bytes, true);
        } catch (const sys::ReportError& e) {
            // Only a missing folder is permanent: without the watch the page is then given up at
            // the first try, while other errors, such as a full disk, get the usual tries.
            const bool missing = e.code() == std::errc::no_such_file_or_directory;
            throw PublishFailure{missing ? "no folder " + folder_ : e.what(), false, missing};
        }
    }

  private:
    std::string folder_;
};

// Runs on the worker thread, just before the upload. The failure concerns this page alone and is
// permanent, so the other pages still go.
std::string readWhole(const std::string& path) {
    std::ifstream in(sys::pathFromUtf8(path), std::ios::binary);
    std::ostringstream bytes;
    if (!in.is_open() || !(bytes << in.rdbuf())) {
        throw PublishFailure{"cannot read " + path, false, true};
    }
    return std::move(bytes).str();
}

std::string plural(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The publishing module: where the package puts it, else beside the program (a build
// folder); or why it cannot be loaded.
const std::variant<const RemoteLibrary*, std::string>& loadedRemote() {
    using Loaded = std::variant<const RemoteLibrary*, std::string>;
    // Initialised once, at the first call, so a failed load is remembered too and not tried again.
    static const Loaded loaded = []() -> Loaded {
        const std::string folder = sys::programFolder();
        const std::string file = "rpt2html-publish.so";
        auto entry = sys::moduleEntry(
            {folder + "/" TALVORA_MODULE_DIR "/" + file, folder + "/" + file}, kRemoteLibraryEntry);
        if (const auto* why = std::get_if<std::string>(&entry)) {
            return "--publish needs the publishing module " + file + ": " + *why;
        }
        // The entry comes back as a void pointer; copying its bytes avoids a cast between object
        // and function pointers, which C++ does not guarantee. The assertion holds the two to the
        // same size.
        RemoteLibraryEntry library = nullptr;
        const void* found = std::get<void*>(entry);
        static_assert(sizeof library == sizeof found);
        std::memcpy(&library, &found, sizeof library);
        return library();
    }();
    return loaded;
}

// Asked for only once the module is known to be there.
const RemoteLibrary& remote() {
    // std::get throws if the module failed to load, so callers check publishUnavailable() first or
    // hold a target that parsePublishUrl() returned.
    return *std::get<const RemoteLibrary*>(loadedRemote());
}

} // namespace

std::variant<PublishTarget, std::string> parsePublishUrl(const std::string& url) {
    if (const auto unavailable = publishUnavailable()) {
        return *unavailable;
    }
    return remote().parseUrl(url);
}

std::optional<std::string> publishUnavailable() {
    if (const auto* why = std::get_if<std::string>(&loadedRemote())) {
        return *why;
    }
    return std::nullopt;
}

class Publisher::Impl {
  public:
    Impl(PublishTarget target, PublishOptions options, Console& console)
        : target_(std::move(target)), options_(std::move(options)), console_(console) {
        switch (target_.kind) {
        case PublishTarget::Kind::File:
            transport_ = std::make_unique<FileTransport>(target_);
            break;
        case PublishTarget::Kind::Ftp:
        case PublishTarget::Kind::Sftp:
            transport_ = remote().connect(target_, options_,
                                          [&console](const std::string& m) { console.message(m); });
            break;
        }
        // Started last, since run() uses the transport and the other members at once.
        thread_ = sys::quietThread([this] { run(); });
    }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    // An upload in progress is completed first, but pages still waiting are dropped; call finish()
    // before this to have them sent.
    ~Impl() {
        {
            // Set under the mutex, so the worker cannot test stop_ and then go to sleep after the
            // notification has passed.
            const std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

    void put(const std::string& localPath) {
        const std::string name = std::string(localPath.substr(sys::fileNameStart(localPath)));
        {
            const std::lock_guard lock(mutex_);
            // Makes a new entry or renews the waiting one: due now, with its failures forgotten.
            // The higher version tells arrived() that an upload already under way carries older
            // bytes.
            Item& item = pending_[name];
            item.local = localPath;
            item.due = Clock::now();
            item.failures = 0;
            ++item.version;
        }
        changed_.notify_all();
    }

    bool finish() {
        std::unique_lock lock(mutex_);
        // With keepTrying this lasts as long as the failures do. allArrived_ is never set back to
        // true, so one page given up makes later calls return false as well.
        settled_.wait(lock, [this] { return pending_.empty() && !busy_; });
        return allArrived_;
    }

  private:
    struct Item {
        std::string local;
        Clock::time_point due;
        unsigned failures = 0;
        unsigned version = 0;
    };

    // Without the watch a page has this many tries before it is given up.
    static constexpr unsigned kTries = 3;

    // Doubles from one second and stops at a minute: failures 1, 2, 3 give 1, 2, 4 s; 6 gives 32
    // s; 7 gives 64, cut to 60. Callers count the failure first, so the argument is at least 1.
    static std::chrono::seconds waitAfter(unsigned failures) {
        return std::chrono::seconds(std::min(60u, 1u << std::min(failures - 1, 6u)));
    }

    void run() {
        std::unique_lock lock(mutex_);
        while (!stop_) {
            const auto next = std::min_element(
                pending_.begin(), pending_.end(),
                [](const auto& a, const auto& b) { return a.second.due < b.second.due; });
            if (next == pending_.end()) {
                changed_.wait(lock);
                continue;
            }
            if (next->second.due > Clock::now()) {
                // A put() ends this wait early; either way the loop looks again for the earliest
                // page, which may now be another one.
                changed_.wait_until(lock, next->second.due);
                continue;
            }
            const std::string name = next->first;
            // A copy, because put() may change the entry while the mutex is released for the
            // upload.
            const Item item = next->second;
            busy_ = true;
            lock.unlock();
            console_.started(name);
            std::optional<PublishFailure> failure;
            try {
                transport_->put(name, readWhole(item.local));
            } catch (const PublishFailure& e) {
                failure = e;
            } catch (const std::exception& e) {
                failure = PublishFailure{e.what(), false, false};
            }
            lock.lock();
            busy_ = false;
            if (failure) {
                failed(name, *failure);
            } else {
                arrived(name, item.version);
            }
            settled_.notify_all();
        }
    }

    void arrived(const std::string& name, unsigned version) {
        connectionFailures_ = 0;
        // Erased only if nobody asked again meanwhile. If version 1 was sent and put() has made it
        // 2, the entry stays, is due at once and goes up again with the newer contents.
        if (const auto it = pending_.find(name);
            it != pending_.end() && it->second.version == version) {
            pending_.erase(it);
            console_.finished();
        }
        if (options_.tellArrivals) {
            console_.message(sys::timeOfDayNow() + " " + name + " -> " + target_.url);
        }
    }

    // The watch's lines start with the time, as its conversions' do.
    std::string stamp() const { return options_.tellArrivals ? sys::timeOfDayNow() + " " : ""; }

    // Called with the mutex held. A connection failure puts off all waiting pages and counts in
    // connectionFailures_; any other counts against the one page.
    void failed(const std::string& name, const PublishFailure& failure) {
        const std::string host = target_.host.empty() ? target_.folder : target_.host;
        if (failure.connection) {
            // Every page waits for the server: one line, not one for each page.
            ++connectionFailures_;
            // Without the watch, passing failures lead to waits of 1 s and 2 s, and the third in a
            // row gives up. A permanent one gives up at once.
            const bool giveUp =
                !options_.keepTrying && (failure.permanent || connectionFailures_ >= kTries);
            const auto wait = waitAfter(connectionFailures_);
            const std::size_t waiting = pending_.size();
            for (auto& [pageName, item] : pending_) {
                item.due = Clock::now() + wait;
            }
            console_.message(
                stamp() + "cannot publish to " + host + ": " + failure.reason + "; " +
                plural(waiting, "page", "pages") +
                (giveUp ? " not published"
                        : " waiting, trying again in " + std::to_string(wait.count()) + " s"));
            if (giveUp) {
                // One call for each page dropped, as for pages that arrive or are given up singly.
                for (std::size_t i = 0; i < waiting; ++i) {
                    console_.finished();
                }
                pending_.clear();
                allArrived_ = false;
            }
            return;
        }
        const auto it = pending_.find(name);
        if (it == pending_.end()) {
            return;
        }
        Item& item = it->second;
        ++item.failures;
        const bool giveUp = !options_.keepTrying && (failure.permanent || item.failures >= kTries);
        const auto wait = waitAfter(item.failures);
        console_.message(stamp() + "cannot put " + name + " on " + host + ": " + failure.reason +
                         (giveUp ? "; not published"
                                 : "; trying again in " + std::to_string(wait.count()) + " s"));
        if (giveUp) {
            pending_.erase(it);
            allArrived_ = false;
            console_.finished();
        } else {
            item.due = Clock::now() + wait;
        }
    }

    PublishTarget target_;
    PublishOptions options_;
    Console& console_;
    std::unique_ptr<Transport> transport_; // used by the thread alone
    // Guards pending_, busy_, stop_, allArrived_ and connectionFailures_.
    std::mutex mutex_;
    // Wakes the worker for a new page or the stop; settled_ wakes finish() after each try.
    std::condition_variable changed_;
    std::condition_variable settled_;
    std::map<std::string, Item> pending_; // by the name on the server
    bool busy_ = false;
    bool stop_ = false;
    bool allArrived_ = true;
    unsigned connectionFailures_ = 0;
    std::thread thread_;
};

Publisher::Publisher(PublishTarget target, PublishOptions options, Console& console)
    : impl_(std::make_unique<Impl>(std::move(target), std::move(options), console)) {}

// Defined here, where Impl is complete, because unique_ptr needs the whole type to delete it.
Publisher::~Publisher() = default;

void Publisher::put(const std::string& localPath) {
    impl_->put(localPath);
}

bool Publisher::finish() {
    return impl_->finish();
}

} // namespace cli
