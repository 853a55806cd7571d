#include "app/StatusPanels.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include <algorithm>

namespace app {

namespace {

class HintAccessible : public QAccessibleWidget {
  public:
    explicit HintAccessible(HintPanel* panel)
        : QAccessibleWidget(panel, QAccessible::Notification) {}
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            return static_cast<const HintPanel*>(widget())->text().trimmed();
        }
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* hintFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("app::HintPanel") && object && object->isWidgetType()) {
        return new HintAccessible(static_cast<HintPanel*>(object));
    }
    return nullptr;
}

} // namespace

void HintPanel::announce(const QString& hint) {
    setText(hint);
    // A notification is spoken as it shows: it shows anew with each hint.
    QAccessibleEvent shown(this, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

StatusPanels::StatusPanels(QWidget* parent) : QWidget(parent) {
    static const bool installed = [] {
        QAccessible::installFactory(hintFactory);
        return true;
    }();
    Q_UNUSED(installed);
    for (std::size_t i = 0; i < panels_.size(); ++i) {
        QLabel*& panel = panels_[i];
        panel = i == 1 ? new HintPanel(this) : new QLabel(this);
        panel->setTextFormat(Qt::PlainText);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setIndent(2);
    }
}

void StatusPanels::setTexts(const QString& path, const QString& hint) {
    panels_[0]->setText(path);
    static_cast<HintPanel*>(panels_[1])->announce(hint);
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
