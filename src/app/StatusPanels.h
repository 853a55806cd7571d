#pragma once

#include <QWidget>

#include <array>

class QLabel;

namespace app {

// The status line's two panels side by side, each in its own sunken frame: panel 0 450
// pixels wide, panel 1 300. Where the window is too narrow for both, panel 1 gives way
// first, so the file's path stays whole as long as it can.
class StatusPanels : public QWidget {
    Q_OBJECT

  public:
    static constexpr std::array<int, 2> kWidths{450, 300};

    explicit StatusPanels(QWidget* parent = nullptr);

    QLabel* panel(int index) const { return panels_.at(static_cast<std::size_t>(index)); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    std::array<QLabel*, 2> panels_{};
};

} // namespace app
