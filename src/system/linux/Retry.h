#pragma once

#include <cerrno>

namespace sys {

// Calls `call` (a system call returning -1 on failure) again for as long as it fails
// only because a signal arrived first (EINTR); returns its first other result.
template <class Call> auto retryInterrupted(Call&& call) {
    for (;;) {
        const auto result = call();
        if (result != -1 || errno != EINTR) {
            return result;
        }
    }
}

} // namespace sys
