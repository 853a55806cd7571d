#include "system/MemoryAdvice.h"

namespace sys {

void adviseLargeBuffer(void*, std::size_t) {
    // Large pages on Windows need a privilege that an ordinary user lacks.
}

} // namespace sys
