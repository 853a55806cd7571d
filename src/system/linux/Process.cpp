#include "system/Process.h"

#include "system/Descriptors.h"

#include <algorithm>
#include <csignal>
#include <malloc.h>
#include <sched.h>
#include <thread>

namespace sys {

void prepareProcess() {
    // With standard error closed, the first page opened would receive the error lines.
    secureStandardDescriptors();
    std::signal(SIGXFSZ, SIG_IGN);
}

void keepFreedMemory() {
    // That alone made a season of reports several times slower.
    ::mallopt(M_TRIM_THRESHOLD, 1 << 30);
    ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
}

std::vector<std::string> commandLineArguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

std::vector<std::string> expandWildcards(const std::vector<std::string>& names) {
    return names;
}

unsigned usableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
        return static_cast<unsigned>(CPU_COUNT(&set));
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

std::thread quietThread(std::function<void()> body) {
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, &before);
    std::thread thread(std::move(body));
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return thread;
}

} // namespace sys
