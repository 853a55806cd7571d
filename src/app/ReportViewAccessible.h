#pragma once

#include <QAccessibleWidget>

namespace app {

class ReportView;

// What a screen reader asks of the report view: its text by lines, words or
// characters, the caret's place and the selection, all counted in characters with one
// for each break. The view is read-only; the reader can still move the caret and
// select.
class ReportViewAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
  public:
    explicit ReportViewAccessible(ReportView* view);

    QAccessible::State state() const override;
    QString text(QAccessible::Text t) const override;
    void* interface_cast(QAccessible::InterfaceType t) override;

    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                             int* startOffset, int* endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                            int* startOffset, int* endOffset) const override;

    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    int selectionCount() const override;
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;

    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

  private:
    ReportView* view() const;
};

// Makes Qt's accessibility ask ReportViewAccessible about every report view.
void installReportViewAccessible();

} // namespace app
