#pragma once

#include "report/Encoding.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QString>

#include <compare>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace report {
class LineList;
struct Removed;
} // namespace report

class QTextLayout;

namespace app {

// The report view: a read-only view of a line list that lays out and paints only the
// lines in sight, so a report of a million lines shows as fast as it loads. Bytes show
// as Windows-1252 characters, one to one, or as the characters of a UTF-8 report; a
// line runs on past the right edge, and the
// horizontal scroll bar reaches it. The user scrolls, selects with the mouse or the
// keyboard and copies; nothing can be typed. Screen readers read it through its
// accessible text interface.
//
// Rows are the list's lines plus, when the text is empty or ends in a break, one empty
// row after them: the place just past the last break, where a selection of whole lines
// ends.
class ReportView : public QAbstractScrollArea {
    Q_OBJECT

  public:
    // A place between characters: a row, and a byte column from 0 to the row's length
    // where a character starts.
    struct Position {
        std::size_t line = 0;
        std::size_t column = 0;
        auto operator<=>(const Position&) const = default;
    };

    // Space around the text, as a text area leaves.
    static constexpr int kMargin = 4;

    explicit ReportView(QWidget* parent = nullptr);
    ~ReportView() override;

    // Shows a list the caller keeps alive and unchanged between calls (nullptr: none),
    // from its top, with nothing selected.
    void setLines(const report::LineList* lines);
    // The shown list has changed in place: keeps the scroll position where it still
    // fits and collapses the selection onto its caret.
    void linesChanged();
    // Lines went from the shown list, as the removal reports them: tells assistive
    // technology what went, and puts the caret at the start of the line that followed
    // the first stretch that went.
    void linesRemoved(const report::Removed& removed);

    std::size_t rowCount() const;
    // The shown text, in line-list bytes.
    std::string text() const;

    // Selects from anchor to caret (either order); both are clamped into the text.
    void setSelection(Position anchor, Position caret);
    Position anchor() const { return anchor_; }
    Position caret() const { return caret_; }
    bool hasSelection() const { return anchor_ != caret_; }
    void selectAll();
    // The selection's exact bytes, CR LF between lines.
    std::string selectedBytes() const;
    // The selection as the clipboard takes it: its characters in the report's encoding,
    // a line feed for each break.
    QString selectedText() const;
    // Puts the selection on the clipboard; nothing selected leaves the clipboard alone.
    void copy() const;

    // The first row in sight, and the place under a point of the viewport.
    std::size_t topRow() const;
    Position positionAt(QPoint point) const;
    int rowHeight() const;
    qreal tabStopDistance() const { return tabStop_; }
    // The width of the widest line, in pixels.
    int contentWidth() const { return contentWidth_; }
    // The viewport's rectangle of the character after a place.
    QRect characterRect(Position p) const;
    // Scrolls the caret, or any place, into sight.
    void ensureVisible(Position p);

    // The text as assistive technology reads it: its characters, a line feed for each
    // break, and the words of pageBreakReading() for each form feed, so that a printer's
    // page break is spoken as one rather than as a control character. Offsets count
    // what is read; an offset inside a page break's words is the place before it.
    std::size_t characterCount() const;
    std::size_t characterOffset(Position p) const;
    Position positionOfCharacter(std::size_t offset) const;
    QString characters(Position from, Position to) const;
    static QString pageBreakReading();
    // The place after the character at p (p itself at the end of the text).
    Position nextChar(Position p) const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

  private:
    // Where a key moves the caret: to a place, or rows up or down at the caret's x.
    struct KeyMove {
        std::optional<Position> to;
        long long rows = 0;
        bool extend = false; // Shift: the selection grows
    };

    std::string_view rowBytes(std::size_t row) const;
    std::size_t rowOffset(std::size_t row) const;
    std::size_t offsetOf(Position p) const;
    Position clamped(Position p) const;
    // The row's characters as drawn, cut to kDrawLimit, and the two ways between a
    // byte column and its character's index there: the one place where bytes become
    // characters.
    report::Encoding encoding() const;
    QString rowChars(std::size_t row) const;
    int charIndex(Position p) const;
    std::size_t byteColumn(std::size_t row, int index) const;
    std::string bytesBetween(Position from, Position to) const;
    void layOut(QTextLayout& layout, std::size_t row) const;
    qreal xOf(Position p) const;
    int visibleRows() const;
    void updateScrollRange();
    // Measures the widest line when the text or the font changes.
    void measureWidth();
    std::optional<KeyMove> keyMove(const QKeyEvent& event) const;
    void moveCaret(Position to, bool keepAnchor);
    void moveRows(long long rowsDown, bool keepAnchor);
    void ensureCaretVisible();
    Position previousChar(Position p) const;
    Position nextWord(Position p) const;
    Position previousWord(Position p) const;
    Position wordStart(Position p) const;
    Position wordEnd(Position p) const;
    void restartBlink();
    // What assistive technology reads for bytes of one encoding, and how many
    // characters that is.
    QString reading(std::string_view bytes) const;
    std::size_t readingLength(std::string_view bytes) const;
    // The characters read before a row: counted per block of kBlockRows rows when first
    // asked after a change, so that no question counts more than one block's rows.
    std::size_t charactersBefore(std::size_t row) const;
    void countBlocks() const;
    // The shown text changed: the caret, the width and the counts follow.
    void textChanged();
    // Tells assistive technology where the caret and the selection are now.
    void announceCaret();

    static constexpr std::size_t kBlockRows = 64;

    const report::LineList* lines_ = nullptr;
    // Characters read before each block of rows; empty until first asked.
    mutable std::vector<std::size_t> blockStarts_;
    std::size_t pageBreakWidth_ = 1;
    Position anchor_;
    Position caret_;
    // The caret's x kept over Up, Down and page moves across shorter lines.
    qreal wantedX_ = -1;
    qreal tabStop_ = 0;
    int contentWidth_ = 0;
    bool dragging_ = false;
    bool caretShown_ = true;
    QPoint dragPoint_;
    QBasicTimer blink_;
    QBasicTimer autoScroll_;
};

} // namespace app
