#pragma once

#include <QIcon>

namespace app {

// The menu pictures are drawn here rather than shipped; the window's icon is the
// program's own, the one the desktop entry names.
enum class Picture {
    Open,
    SaveAs,
    Exit,
    MarkHeaders,
    DeleteHeaders,
    FindHeaders,
    Undo,
    ShowPage,
    Help
};

QIcon menuIcon(Picture picture);
QIcon windowIcon();

} // namespace app
