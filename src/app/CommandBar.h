#pragma once

#include <QMenuBar>
#include <QPointer>

namespace app {

// A menu bar that shows each command's hint as a tooltip; Qt's own shows none. Screen
// readers find each command described by its hint.
class CommandBar : public QMenuBar {
    Q_OBJECT

  public:
    explicit CommandBar(QWidget* parent = nullptr);

    // Takes the keyboard with the first command highlighted, as F10 does on a desktop:
    // the arrows move along the bar, Return runs the command, Escape hands the keyboard
    // back to `returnTo`.
    void enterFromKeyboard(QWidget* returnTo);

  protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

  private:
    QPointer<QWidget> returnTo_;
};

} // namespace app
