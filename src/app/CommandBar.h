#pragma once

#include <QMenuBar>

namespace app {

// A menu bar that shows each command's hint as a tooltip; Qt's own shows none.
class CommandBar : public QMenuBar {
    Q_OBJECT

  public:
    using QMenuBar::QMenuBar;

  protected:
    bool event(QEvent* e) override;
};

} // namespace app
