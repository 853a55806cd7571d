#pragma once

#include "report/Errors.h"

#include <QString>

#include <string_view>

namespace app {

// The error box's text for a failure message: "." is appended when the message's last
// byte sorts after "." (so "Stream write error" gains one, a path ending in "." not).
QString errorBoxText(std::string_view message);
// A failure of the core's as rpt2html describes it, with its file and its reason
// ("Cannot open file a.rpt: No such file or directory.").
QString errorBoxText(const report::ReportError& error);

} // namespace app
