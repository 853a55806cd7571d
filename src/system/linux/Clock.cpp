/*
 * Breaks a time into local calendar fields, with the offset from UTC in minutes (5 h 30 min east
 * gives 330).
 */
#include "system/Clock.h"

namespace sys {

LocalTime localTime(std::time_t when) {
    std::tm local{};
    ::localtime_r(&when, &local);
    return {local.tm_year + 1900,
            local.tm_mon + 1,
            local.tm_mday,
            local.tm_hour,
            local.tm_min,
            local.tm_sec,
            static_cast<int>(local.tm_gmtoff / 60)};
}

} // namespace sys
