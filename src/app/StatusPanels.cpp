#include "app/StatusPanels.h"

#include <QLabel>

#include <algorithm>

namespace app {

StatusPanels::StatusPanels(QWidget* parent) : QWidget(parent) {
    for (QLabel*& panel : panels_) {
        panel = new QLabel(this);
        panel->setTextFormat(Qt::PlainText);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setIndent(2);
    }
}

QSize StatusPanels::sizeHint() const {
    return {kWidths[0] + kWidths[1], panels_[0]->sizeHint().height()};
}

QSize StatusPanels::minimumSizeHint() const {
    return {0, panels_[0]->sizeHint().height()};
}

void StatusPanels::resizeEvent(QResizeEvent*) {
    int x = 0;
    for (std::size_t i = 0; i < panels_.size(); ++i) {
        const int room = std::clamp(width() - x, 0, kWidths[i]);
        panels_[i]->setGeometry(x, 0, room, height());
        x += room;
    }
}

} // namespace app
