#pragma once

#include <QLabel>
#include <QWidget>

#include <array>

namespace app {

// Panel 1: the hint for the next step. A screen reader sees it as a notification, which
// it speaks as it shows.
class HintPanel : public QLabel {
    Q_OBJECT

  public:
    using QLabel::QLabel;
    // Shows the hint and tells assistive technology it has come, whether or not the text
    // changed: each command's result is heard, without the user asking for the status.
    void announce(const QString& hint);
};

// Panel 0: the file's path, shortened in its middle where the panel is narrower than it,
// the whole path then in its tooltip.
class PathPanel : public QLabel {
    Q_OBJECT

  public:
    using QLabel::QLabel;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

// The status line's two panels side by side, each in its own sunken frame: panel 1 at
// least 300 pixels wide and as wide as its hint, panel 0 the rest (450 in the window's
// own size with a short hint). The hint is never cut: the path gives way first, and
// where the window is too narrow for the hint alone, the hint wraps onto more lines.
class StatusPanels : public QWidget {
    Q_OBJECT

  public:
    static constexpr std::array<int, 2> kWidths{450, 300};

    explicit StatusPanels(QWidget* parent = nullptr);

    QLabel* panel(int index) const { return panels_.at(static_cast<std::size_t>(index)); }
    // Panel 0 shows the file in hand, panel 1 the hint, announced.
    void setTexts(const QString& path, const QString& hint);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    // The hint's width on one line, its frame included.
    int hintWidth() const;
    // Panel 1's width in a status line `width` wide.
    int hintRoom(int width) const;

    std::array<QLabel*, 2> panels_{};
};

} // namespace app
