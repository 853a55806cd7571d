/*
 * Shows a path and a hint side by side: the hint at the right with the width it needs, the path in
 * what remains, shortened in its middle. New texts come in through setTexts(), which also has the
 * hint announced to assistive technology. Size hints, height and placement all start from
 * hintWidth(), so the height asked for matches the way the hint is then wrapped.
 */
#include "app/StatusPanels.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace app {

namespace {

class HintAccessible : public QAccessibleWidget {
  public:
    explicit HintAccessible(HintPanel* panel)
        : QAccessibleWidget(panel, QAccessible::Notification) {}
    // The hint itself is the name, which is what gets spoken; spaces around it are left out.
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

// The text is set before the event goes out, since a reader may ask for the name in answer to it.
void HintPanel::announce(const QString& hint) {
    setText(hint);
    // A notification is spoken as it shows: it shows anew with each hint.
    QAccessibleEvent shown(this, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

// Calls QFrame's painting, not QLabel's, which would draw the full text as well. text() keeps the
// whole path; only the drawing is shortened.
void PathPanel::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect room = contentsRect().adjusted(indent(), 0, -indent(), 0);
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideMiddle, room.width());
    style()->drawItemText(&painter, room, Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(),
                          shown, foregroundRole());
}

StatusPanels::StatusPanels(QWidget* parent) : QWidget(parent) {
    static const bool installed = [] {
        QAccessible::installFactory(hintFactory);
        return true;
    }();
    Q_UNUSED(installed);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag a layout wouldn't ask heightForWidth(), and a wrapped hint would get no
    // extra height.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    for (std::size_t i = 0; i < panels_.size(); ++i) {
        QLabel*& panel = panels_[i];
        // Index 1 has to be the HintPanel: setTexts() casts it back unchecked.
        panel = i == 1 ? static_cast<QLabel*>(new HintPanel(this)) : new PathPanel(this);
        panel->setTextFormat(Qt::PlainText);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setIndent(2);
    }
}

void StatusPanels::setTexts(const QString& path, const QString& hint) {
    panels_[0]->setText(path);
    panels_[0]->setToolTip(path);
    static_cast<HintPanel*>(panels_[1])->announce(hint);
    updateGeometry();
    // A new hint can need another width while the widget keeps its size, and then no resize event
    // comes. The handler doesn't use its event, so nullptr will do.
    resizeEvent(nullptr);
}

int StatusPanels::hintWidth() const {
    const QLabel* hint = panels_[1];
    const QMargins m = hint->contentsMargins();
    // A pixel more than the text's own advance, so that no last letter is ever clipped.
    return std::max(kWidths[1], hint->fontMetrics().horizontalAdvance(hint->text()) +
                                    2 * hint->indent() + m.left() + m.right() + 2);
}

int StatusPanels::hintRoom(int width) const {
    // With a hint of 108 pixels, a width of 300 gives 108 and a width of 80 gives 80. A negative
    // width counts as 0, as std::clamp needs its bounds in order.
    return std::clamp(hintWidth(), 0, std::max(width, 0));
}

QSize StatusPanels::sizeHint() const {
    return {kWidths[0] + hintWidth(), panels_[0]->sizeHint().height()};
}

int StatusPanels::heightForWidth(int width) const {
    const int line = panels_[0]->sizeHint().height();
    const int room = hintRoom(width);
    if (room >= hintWidth()) {
        return line;
    }
    // The hint wraps: as high as its lines.
    const QLabel* hint = panels_[1];
    const QMargins m = hint->contentsMargins();
    // Takes off the same indent, margins and 2 pixels that hintWidth() adds; the two have to
    // change together.
    const QRect text = hint->fontMetrics().boundingRect(
        QRect(0, 0, std::max(1, room - 2 * hint->indent() - m.left() - m.right() - 2), 100000),
        Qt::TextWordWrap, hint->text());
    return std::max(line, text.height() + m.top() + m.bottom());
}

QSize StatusPanels::minimumSizeHint() const {
    // A minimum width of 0 keeps long texts from holding the window wide.
    return {0, panels_[0]->sizeHint().height()};
}

void StatusPanels::resizeEvent(QResizeEvent*) {
    const int hint = hintRoom(width());
    // Wraps under the same condition that heightForWidth() measures by. At a width of 300 with a
    // hint of 108, the path gets 192 and the hint starts there.
    panels_[1]->setWordWrap(hint < hintWidth());
    panels_[0]->setGeometry(0, 0, width() - hint, height());
    panels_[1]->setGeometry(width() - hint, 0, hint, height());
}

} // namespace app
