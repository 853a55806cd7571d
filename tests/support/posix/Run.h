/*
 * Starts a child program with posix_spawn and hands back what it wrote, either over three pipes or
 * over a pseudo-terminal on its standard error. Both ways describe the child's descriptors as
 * spawn file actions, close the parent's copies of the child's ends right after the spawn, and
 * read until the child's side has ended. The child is reaped only then: one blocked on a full pipe
 * would never exit, so waiting first could hang.
 */
#pragma once

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdlib.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

struct RunResult {
    int status = -1; // exit status, or -1 when the program did not exit normally
    std::string out;
    std::string err;
};

// The argument vector posix_spawn takes, pointing into args.
inline std::vector<char*> argvOf(const std::vector<std::string>& args) {
    // The pointers borrow the strings' own buffers, so args must stay alive and unchanged until
    // the spawn has returned.
    std::vector<char*> argv;
    for (const auto& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    return argv;
}

// Runs a program with arguments and standard input, collecting both outputs.
inline RunResult run(const std::vector<std::string>& args, const std::string& input = "",
                     const std::string& cwd = "") {
    ::signal(SIGPIPE, SIG_IGN); // a child that stops reading must not end the test
    int in[2], out[2], err[2];
    // Close-on-exec keeps the pipe ends themselves out of the child; the copies dup2 makes on 0, 1
    // and 2 lose the flag and survive. A child that inherited in[1] would never see its input end.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 ||
        ::pipe2(err, O_CLOEXEC) != 0) {
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    if (!cwd.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    }
    std::vector<char*> argv = argvOf(args);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    RunResult result;
    if (rc != 0) {
        ::close(in[1]);
        ::close(out[0]);
        ::close(err[0]);
        return result;
    }
    std::size_t written = 0;
    // With nothing to send, closing at once gives the child end of file. Otherwise the write end
    // is made non-blocking, so a large input cannot stall this loop while the child waits for its
    // output to be read.
    if (input.empty()) {
        ::close(in[1]);
        in[1] = -1;
    } else {
        ::fcntl(in[1], F_SETFL, O_NONBLOCK);
    }
    bool outOpen = true;
    bool errOpen = true;
    char buf[65536];
    while (outOpen || errOpen || in[1] >= 0) {
        // poll skips a negative descriptor and reports no events for it, which is how a finished
        // stream drops out.
        pollfd fds[3] = {{outOpen ? out[0] : -1, POLLIN, 0},
                         {errOpen ? err[0] : -1, POLLIN, 0},
                         {in[1], POLLOUT, 0}};
        if (::poll(fds, 3, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        for (int k = 0; k < 2; ++k) {
            // Any event leads to a read, a hang-up too: what is still buffered comes first, then
            // the 0 that marks the stream closed.
            if (fds[k].revents) {
                const ssize_t n = ::read(fds[k].fd, buf, sizeof buf);
                if (n > 0) {
                    (k == 0 ? result.out : result.err).append(buf, static_cast<std::size_t>(n));
                } else {
                    (k == 0 ? outOpen : errOpen) = false;
                }
            }
        }
        if (in[1] >= 0 && fds[2].revents) {
            const ssize_t n = ::write(in[1], input.data() + written, input.size() - written);
            if (n > 0) {
                written += static_cast<std::size_t>(n);
            }
            // With SIGPIPE ignored, a child that closed its input shows up as a failed write. That
            // ends the feeding, while its output is still collected.
            if (n < 0 || written == input.size()) {
                ::close(in[1]);
                in[1] = -1;
            }
        }
    }
    ::close(out[0]);
    ::close(err[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Runs a program with standard error on a terminal; returns what the terminal got.
inline std::string runOnTerminal(const std::vector<std::string>& args) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        return "no terminal";
    }
    const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, slave, 2);
    std::vector<char*> argv = argvOf(args);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(slave);
    std::string got;
    char buf[4096];
    // A failed spawn skips the loop, so the result is then an empty string.
    for (ssize_t n; rc == 0 && (n = ::read(master, buf, sizeof buf)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            break; // EIO: the tool has closed the terminal
        }
        got.append(buf, static_cast<std::size_t>(n));
    }
    ::close(master);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return got;
}
