/*
 * Formats the current local time as zero-padded text.
 */
#include "system/Clock.h"

#include <cstdio>

namespace sys {

std::string timeOfDayNow() {
    const LocalTime now = localTime(std::time(nullptr));
    // "14:03:07" takes nine bytes with its NUL; snprintf truncates anything beyond sixteen.
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", now.hour, now.minute, now.second);
    return text;
}

} // namespace sys
