#pragma once

class QWidget;

namespace app {

// Gives the keyboard focus back to a widget after a command, and tells assistive
// technology so even when Qt's focus never left it: a command chosen from the command
// bar leaves a screen reader on the command's item otherwise, though the keys still go
// to the widget. When the window is the active one it is named active again too, for a
// reader that lost it while a dialog closed. Nothing happens while the window is hidden.
void returnFocus(QWidget* widget);

} // namespace app
