#include "MenuBarStyle.h"

#include <QPainter>
#include <QStyleOptionMenuItem>

namespace app {

QSize MenuBarStyle::sizeFromContents(ContentsType type, const QStyleOption* option,
                                     const QSize& size, const QWidget* widget) const {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (type != CT_MenuBarItem || !item || item->icon.isNull()) {
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }
    const int iconSize = pixelMetric(PM_SmallIconSize, option, widget);
    const QSize text = item->fontMetrics.size(Qt::TextShowMnemonic, item->text);
    const QSize both(iconSize + kGap + text.width(), std::max(iconSize, text.height()));
    return QProxyStyle::sizeFromContents(type, option, both, widget);
}

void MenuBarStyle::drawControl(ControlElement element, const QStyleOption* option,
                               QPainter* painter, const QWidget* widget) const {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (element != CE_MenuBarItem || !item || item->icon.isNull()) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // The base style draws the item's background and highlight; the picture and the
    // caption go on top, side by side.
    QStyleOptionMenuItem bare = *item;
    bare.icon = QIcon();
    bare.text.clear();
    QProxyStyle::drawControl(element, &bare, painter, widget);

    const bool enabled = item->state & State_Enabled;
    const bool active = (item->state & State_Selected) && (item->state & State_Sunken);
    const int iconSize = pixelMetric(PM_SmallIconSize, option, widget);
    const QSize text = item->fontMetrics.size(Qt::TextShowMnemonic, item->text);
    const int width = iconSize + kGap + text.width();
    QRect area(QPoint(0, 0), QSize(width, item->rect.height()));
    area.moveCenter(item->rect.center());
    if (active) {
        area.translate(pixelMetric(PM_ButtonShiftHorizontal, option, widget),
                       pixelMetric(PM_ButtonShiftVertical, option, widget));
    }
    const QPixmap pixmap =
        item->icon.pixmap(QSize(iconSize, iconSize), painter->device()->devicePixelRatio(),
                          enabled ? QIcon::Normal : QIcon::Disabled);
    const QRect iconRect(area.left(), area.top() + (area.height() - iconSize) / 2, iconSize,
                         iconSize);
    painter->drawPixmap(iconRect, pixmap);

    int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic | Qt::TextSingleLine;
    if (!styleHint(SH_UnderlineShortcut, option, widget)) {
        flags |= Qt::TextHideMnemonic;
    }
    const QRect textRect(iconRect.right() + 1 + kGap, area.top(), text.width(), area.height());
    drawItemText(painter, textRect, flags, item->palette, enabled, item->text,
                 (item->state & State_Selected) ? QPalette::HighlightedText : QPalette::ButtonText);
}

} // namespace app
