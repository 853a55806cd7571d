#pragma once

#include "report/Refresh.h"

#include <ctime>
#include <string>

namespace report {

// The moment `when` as this computer's clock shows it, in its own time zone.
LocalTime localTime(std::time_t when);

// "14:03:07": the time of day now, as the watch's and the uploads' lines begin.
std::string timeOfDayNow();

} // namespace report
