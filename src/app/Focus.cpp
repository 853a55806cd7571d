/*
 * Moves Qt's focus first, then, in an active window, sends the accessibility events by hand: the
 * window as active, then the widget as focused, so the widget is the last thing announced.
 */
#include "app/Focus.h"

#include <QAccessible>
#include <QWidget>

namespace app {

void returnFocus(QWidget* widget) {
    QWidget* window = widget->window();
    if (!window->isVisible()) {
        return;
    }
    widget->setFocus(Qt::OtherFocusReason);
    if (!window->isActiveWindow()) {
        return; // when it becomes active, Qt tells the reader itself
    }
    QAccessible::State active;
    active.active = true;
    QAccessibleStateChangeEvent activated(window, active);
    QAccessible::updateAccessibility(&activated);
    QAccessibleEvent focused(widget, QAccessible::Focus);
    QAccessible::updateAccessibility(&focused);
}

} // namespace app
