#include "system/Clock.h"

namespace sys {

LocalTime localTime(std::time_t when) {
    std::tm local{};
    ::localtime_s(&local, &when);
    // The zone's offset, summer time included: the local fields read as if they were UTC,
    // less the moment itself.
    std::tm asUtc = local;
    const std::time_t shifted = ::_mkgmtime(&asUtc);
    return {local.tm_year + 1900,
            local.tm_mon + 1,
            local.tm_mday,
            local.tm_hour,
            local.tm_min,
            local.tm_sec,
            static_cast<int>((shifted - when) / 60)};
}

} // namespace sys
