#include "app/MenuBarStyle.h"

#include <QPainter>
#include <QStyleOptionMenuItem>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace app {

namespace {

// WCAG's relative luminance and contrast ratio, from 1 (none) to 21.
qreal luminance(const QColor& c) {
    auto channel = [](qreal v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

} // namespace

qreal MenuBarStyle::contrast(const QColor& a, const QColor& b) {
    const qreal first = luminance(a);
    const qreal second = luminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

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
    // The base style draws the item's background and highlight, here on an image of
    // its own so that the caption can take the colour that reads on it: styles differ
    // in which states they highlight (Fusion not a hovered item), so the highlighted
    // text colour alone can be white on a light bar.
    const qreal ratio = painter->device()->devicePixelRatio();
    QImage back((QSizeF(item->rect.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    back.setDevicePixelRatio(ratio);
    back.fill(item->palette.color(QPalette::Window));
    {
        QStyleOptionMenuItem bare = *item;
        bare.icon = QIcon();
        bare.text.clear();
        bare.rect = QRect(QPoint(0, 0), item->rect.size());
        // The item the keyboard is on shows as pressed: some styles (Fusion) highlight
        // only a pressed item, and a keyboard user would see nothing move.
        if ((item->state & State_Selected) && widget && widget->hasFocus()) {
            bare.state |= State_Sunken;
        }
        QPainter onBack(&back);
        QProxyStyle::drawControl(element, &bare, &onBack, widget);
    }
    painter->drawImage(item->rect.topLeft(), back);
    const QColor behind = back.pixelColor(back.width() / 2, back.height() / 2);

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
    const QPalette::ColorRole role =
        contrast(item->palette.color(QPalette::HighlightedText), behind) >
                contrast(item->palette.color(QPalette::ButtonText), behind)
            ? QPalette::HighlightedText
            : QPalette::ButtonText;
    drawItemText(painter, textRect, flags, item->palette, enabled, item->text, role);
}

} // namespace app
