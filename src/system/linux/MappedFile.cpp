#include "system/MappedFile.h"

#include <array>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>

namespace sys {

namespace {

// The mappings in use, for the handler of SIGBUS, which a read past the end of a file cut
// short under its mapping raises: one slot each, claimed and freed without a lock.
struct Slot {
    std::atomic<std::uintptr_t> begin{0};
    std::atomic<std::uintptr_t> end{0};
    std::atomic<bool> cut{false};
};
std::array<Slot, 64> slots;
struct sigaction previous {};
std::uintptr_t pageSize = 4096;

void onBusError(int signal, siginfo_t* info, void* context) {
    const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (Slot& slot : slots) {
        if (at >= slot.begin.load() && at < slot.end.load()) {
            // Zeros where the file's bytes were: the read goes on, and cut() tells.
            void* const page = reinterpret_cast<void*>(at & ~(pageSize - 1));
            if (::mmap(page, pageSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) !=
                MAP_FAILED) {
                slot.cut.store(true);
                return;
            }
        }
    }
    // Not a mapping's: as the program had it before.
    if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr) {
        previous.sa_sigaction(signal, info, context);
    } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
        previous.sa_handler(signal);
    } else {
        // The fault comes again on return, and ends the program as it would have.
        ::signal(SIGBUS, SIG_DFL);
    }
}

bool handleBusErrors() {
    static std::once_flag once;
    static bool installed = false;
    std::call_once(once, [] {
        pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
        struct sigaction action {};
        action.sa_sigaction = onBusError;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        installed = ::sigaction(SIGBUS, &action, &previous) == 0;
    });
    return installed;
}

} // namespace

std::optional<MappedFile> MappedFile::map(int fd, std::size_t size) {
    if (size == 0 || !handleBusErrors()) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < slots.size(); ++i) {
        std::uintptr_t free = 0;
        // A placeholder claims the slot until the mapping is made.
        if (!slots[i].begin.compare_exchange_strong(free, UINTPTR_MAX)) {
            continue;
        }
        // Populated at once: the pages are the file's own in the system's cache, so
        // there is nothing to clear, and no fault to take one page at a time.
        void* const data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        if (data == MAP_FAILED) {
            slots[i].begin.store(0);
            return std::nullopt;
        }
        const auto begin = reinterpret_cast<std::uintptr_t>(data);
        slots[i].cut.store(false);
        slots[i].end.store(begin + size);
        slots[i].begin.store(begin);
        return MappedFile(static_cast<const char*>(data), size, static_cast<int>(i));
    }
    return std::nullopt;
}

MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(other.data_), size_(other.size_), slot_(other.slot_) {
    other.data_ = nullptr;
    other.slot_ = -1;
}

MappedFile::~MappedFile() {
    if (slot_ < 0) {
        return;
    }
    Slot& slot = slots[static_cast<std::size_t>(slot_)];
    slot.end.store(0);
    ::munmap(const_cast<char*>(data_), size_);
    slot.begin.store(0);
}

bool MappedFile::cut() const {
    return slot_ >= 0 && slots[static_cast<std::size_t>(slot_)].cut.load();
}

} // namespace sys
