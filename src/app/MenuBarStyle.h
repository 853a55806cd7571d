#pragma once

#include <QProxyStyle>

namespace app {

// Menu bar items show both their picture and their caption; Qt's own styles draw only
// the picture when an item has one.
class MenuBarStyle : public QProxyStyle {
  public:
    using QProxyStyle::QProxyStyle;

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;

  private:
    static constexpr int kGap = 4;
};

} // namespace app
