#pragma once

#include "support/Run.h"

#include <chrono>
#include <functional>
#include <thread>

// A program left running in the background: its standard error read as it comes, so a
// test can wait for what it says, signals sent to it, its exit awaited. Every wait has a
// deadline; a child still running at the end is killed.
class Child {
  public:
    using Deadline = std::chrono::steady_clock::time_point;
    static Deadline in(std::chrono::milliseconds wait = std::chrono::seconds(30)) {
        return std::chrono::steady_clock::now() + wait;
    }

    explicit Child(const std::vector<std::string>& args, const std::string& cwd = "") {
        int pipe[2];
        if (::pipe2(pipe, O_CLOEXEC) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, pipe[1], 2);
        if (!cwd.empty()) {
            posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
        }
        std::vector<char*> argv = argvOf(args);
        if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipe[1]);
        err_ = pipe[0];
    }
    ~Child() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (err_ >= 0) {
            ::close(err_);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Waits until standard error holds `text` at least `times` times; false at the
    // deadline or when the child has closed standard error first.
    bool waitForErr(const std::string& text, std::size_t times = 1, Deadline until = in()) {
        while (count(text) < times) {
            if (!readSome(until)) {
                return false;
            }
        }
        return true;
    }

    std::size_t count(const std::string& text) const {
        std::size_t n = 0;
        for (std::size_t at = err.find(text); at != std::string::npos;
             at = err.find(text, at + text.size())) {
            ++n;
        }
        return n;
    }

    void signal(int sig) const { ::kill(pid_, sig); }
    pid_t pid() const { return pid_; }

    // The exit status once the child has ended; -1 at the deadline (the child is then
    // killed) or when a signal ended it.
    int wait(Deadline until = in()) {
        while (readSome(until)) {
        }
        for (;;) {
            int status = 0;
            const pid_t done = ::waitpid(pid_, &status, WNOHANG);
            if (done == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            if (std::chrono::steady_clock::now() >= until) {
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    std::string err; // what the child has written to standard error so far

  private:
    // Reads what comes before the deadline; false once it has passed or at the end.
    bool readSome(Deadline until) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        if (err_ < 0 || left.count() <= 0) {
            return false;
        }
        pollfd fd{err_, POLLIN, 0};
        const int ready = ::poll(&fd, 1, static_cast<int>(left.count()));
        if (ready <= 0) {
            return ready < 0 && errno == EINTR;
        }
        char buf[4096];
        const ssize_t n = ::read(err_, buf, sizeof buf);
        if (n <= 0) {
            ::close(err_);
            err_ = -1;
            return false;
        }
        err.append(buf, static_cast<std::size_t>(n));
        return true;
    }

    pid_t pid_ = -1;
    int err_ = -1;
};

// Waits until `done` holds, looking again every few milliseconds; false at the deadline.
inline bool waitUntil(const std::function<bool()>& done, Child::Deadline until = Child::in()) {
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
