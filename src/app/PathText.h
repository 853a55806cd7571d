#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace app {

// A file name as the core takes it (the file system's bytes), and back for display.
std::string toPath(const QString& name);
QString fromPath(std::string_view path);

} // namespace app
