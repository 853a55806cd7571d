/*
 * Asks the kernel for huge pages on the whole 2 MiB blocks inside a buffer.
 */
#include "system/MemoryAdvice.h"

#include <cstdint>
#include <sys/mman.h>

namespace sys {

void adviseLargeBuffer(void* data, std::size_t bytes) {
    constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    // Start rounds up, end rounds down: 3 to 9 MiB gives 4 to 8.
    const std::uintptr_t first = (begin + kHuge - 1) & ~(kHuge - 1);
    const std::uintptr_t last = (begin + bytes) & ~(kHuge - 1);
    if (last > first) {
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    }
}

} // namespace sys
