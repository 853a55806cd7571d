#pragma once

#include <QString>

#include <string_view>

namespace app {

// The error box's text for a failure message: "." is appended when the message's last
// byte sorts after "." (so "Stream write error" gains one, a path ending in "." not).
QString errorBoxText(std::string_view message);
} // namespace app
