#include "app/CommandBar.h"

#include <QAction>
#include <QHelpEvent>
#include <QToolTip>

namespace app {

bool CommandBar::event(QEvent* e) {
    if (e->type() != QEvent::ToolTip) {
        return QMenuBar::event(e);
    }
    const auto* help = static_cast<QHelpEvent*>(e);
    if (QAction* action = actionAt(help->pos()); action && !action->toolTip().isEmpty()) {
        QToolTip::showText(help->globalPos(), action->toolTip(), this, actionGeometry(action));
    } else {
        QToolTip::hideText();
        e->ignore();
    }
    return true;
}

} // namespace app
