#pragma once

#include <ctime>
#include <string>

namespace sys {

// A moment as the timing computer's clock shows it: its local date and time, and how far
// that is east of UTC.
struct LocalTime {
    int year = 1970;
    int month = 1; // 1 to 12
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int utcOffsetMinutes = 0;
};

// The moment `when` as this computer's clock shows it, in its own time zone.
LocalTime localTime(std::time_t when);

// "14:03:07": the time of day now, as the watch's and the uploads' lines begin.
std::string timeOfDayNow();

} // namespace sys
