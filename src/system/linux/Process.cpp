#include "system/Process.h"

#include "system/Descriptors.h"

#include <algorithm>
#include <csignal>
#include <malloc.h>
#include <sched.h>
#include <thread>

namespace report {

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

} // namespace report
