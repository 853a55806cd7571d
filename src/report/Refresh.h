#pragma once

#include "system/Clock.h"

#include <string>
#include <string_view>

namespace report {

// "2026-12-16T14:32:05+01:00", as a <time>'s datetime takes it.
std::string isoTime(const sys::LocalTime& moment);
// "2026-12-16 14:32", as the index shows when each page was written.
std::string dateAndTime(const sys::LocalTime& moment);

// What a live page shows above its report: "Updated 14:32", the time it was written, in a
// <time> that carries the whole moment, so that the refresh script can add the date when
// the reader's day, on the timing computer's clock, is another. Ends with CR LF.
// `attributes`: more of the paragraph's attributes, each after a space.
std::string UpdatedLine(const sys::LocalTime& written, std::string_view attributes = {});

// The script that makes a reader's browser load the page again every `seconds` seconds
// for the newest results, keeping the reader's place: the address stays as it is (a
// #find= in it too), and the scroll, sideways in the report as well, is put back. A
// reload waits while the reader types, and while the page cannot be fetched. It shows the
// "Updated" line above the report, with the date when the page is not today's.
std::string RefreshScript(unsigned seconds);

} // namespace report
