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

// The status line's two panels side by side, each in its own sunken frame: panel 0 450
// pixels wide, panel 1 300. Where the window is too narrow for both, panel 1 gives way
// first, so the file's path stays whole as long as it can.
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

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    std::array<QLabel*, 2> panels_{};
};

} // namespace app
