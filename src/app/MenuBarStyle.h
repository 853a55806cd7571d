#pragma once

#include <QProxyStyle>

namespace app {

// Menu bar items show both their picture and their caption; Qt's own styles draw only
// the picture when an item has one. The caption reads on whatever the style draws
// behind it, hovered or pressed, in a light or a dark theme.
class MenuBarStyle : public QProxyStyle {
  public:
    using QProxyStyle::QProxyStyle;

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;

    // The contrast ratio of two colours, from 1 (the same) to 21 (black on white).
    static qreal contrast(const QColor& a, const QColor& b);

  private:
    static constexpr int kGap = 4;
};

} // namespace app
