#pragma once

#include <QIcon>

namespace app {

// The pictures are drawn here rather than shipped, so the program needs no image files.
enum class Picture { Open, SaveAs, Exit, MarkHeaders, DeleteHeaders };

QIcon menuIcon(Picture picture);
QIcon windowIcon();

} // namespace app
