#include "system/MemoryAdvice.h"

namespace report {

void adviseLargeBuffer(void*, std::size_t) {
    // Large pages on Windows need a privilege that an ordinary user lacks.
}

} // namespace report
