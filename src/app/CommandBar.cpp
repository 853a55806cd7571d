/*
 * Extends Qt's menu bar with entry from the keyboard, a way back on Escape, and tooltips; other
 * events and the key handling itself stay with QMenuBar.
 */
#include "app/CommandBar.h"

#include "app/CommandAccessible.h"

#include <QAction>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QToolTip>

namespace app {

CommandBar::CommandBar(QWidget* parent) : QMenuBar(parent) {
    installCommandAccessible();
}

void CommandBar::enterFromKeyboard(QWidget* returnTo) {
    if (actions().isEmpty()) {
        return;
    }
    returnTo_ = returnTo;
    setFocus(Qt::MenuBarFocusReason);
    setActiveAction(actions().constFirst());
}

void CommandBar::keyPressEvent(QKeyEvent* e) {
    QMenuBar::keyPressEvent(e);
    // returnTo_ is null before the first keyboard entry and after its widget is deleted; Escape
    // then moves no focus.
    if (e->key() == Qt::Key_Escape && hasFocus() && returnTo_) {
        returnTo_->setFocus(Qt::MenuBarFocusReason);
    }
}

bool CommandBar::event(QEvent* e) {
    if (e->type() != QEvent::ToolTip) {
        return QMenuBar::event(e);
    }
    const auto* help = static_cast<QHelpEvent*>(e);
    if (QAction* action = actionAt(help->pos()); action && !action->toolTip().isEmpty()) {
        QToolTip::showText(help->globalPos(), action->toolTip(), this, actionGeometry(action));
    } else {
        // Off the commands, a tooltip still showing is taken down.
        QToolTip::hideText();
        e->ignore();
    }
    return true;
}

} // namespace app
