#include "ReportView.h"

#include "ViewText.h"

#include "LineList.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace app {

namespace {

// A line is laid out and drawn up to this many characters: far wider than any report's
// line, and a pathological line of millions of bytes still draws at once. The selection
// and the caret still reach the whole line's bytes.
constexpr std::size_t kDrawLimit = 16384;

bool isWordChar(char32_t ch) {
    return QChar::isLetterOrNumber(ch) || ch == u'_';
}

} // namespace

ReportView::ReportView(QWidget* parent) : QAbstractScrollArea(parent) {
    // Lines run on past the right edge; the view follows the caret there instead.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    viewport()->setCursor(Qt::IBeamCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    tabStop_ = 8 * QFontMetricsF(font()).horizontalAdvance(u' ');
    updateScrollRange();
}

ReportView::~ReportView() = default;

void ReportView::setLines(const report::LineList* lines) {
    lines_ = lines;
    anchor_ = caret_ = Position{};
    wantedX_ = -1;
    xOffset_ = 0;
    updateScrollRange();
    verticalScrollBar()->setValue(0);
    viewport()->update();
}

void ReportView::linesChanged() {
    anchor_ = caret_ = clamped(caret_);
    wantedX_ = -1;
    updateScrollRange();
    viewport()->update();
}

std::size_t ReportView::rowCount() const {
    if (!lines_) {
        return 1;
    }
    const bool lastRowEmpty = lines_->text().empty() || lines_->trailingBreak();
    return lines_->count() + (lastRowEmpty ? 1 : 0);
}

std::string ReportView::text() const {
    return lines_ ? lines_->text() : std::string();
}

std::string_view ReportView::rowBytes(std::size_t row) const {
    return lines_ && row < lines_->count() ? lines_->fullLine(row) : std::string_view();
}

std::size_t ReportView::rowOffset(std::size_t row) const {
    if (!lines_) {
        return 0;
    }
    if (row < lines_->count()) {
        return static_cast<std::size_t>(lines_->fullLine(row).data() - lines_->text().data());
    }
    return lines_->text().size();
}

std::size_t ReportView::offsetOf(Position p) const {
    return rowOffset(p.line) + p.column;
}

ReportView::Position ReportView::clamped(Position p) const {
    const std::size_t last = rowCount() - 1;
    if (p.line > last) {
        return {last, rowBytes(last).size()}; // past the rows: the end of the text
    }
    const std::string_view bytes = rowBytes(p.line);
    std::size_t column = std::min(p.column, bytes.size());
    // Never inside a character: back to where it starts.
    while (column > 0 && column < bytes.size() && encoding() == report::Encoding::Utf8 &&
           (static_cast<unsigned char>(bytes[column]) & 0xC0) == 0x80) {
        --column;
    }
    return {p.line, column};
}

report::Encoding ReportView::encoding() const {
    return lines_ ? lines_->encoding() : report::Encoding::Windows1252;
}

int ReportView::unitOf(Position p) const {
    return unitOfColumn(rowBytes(p.line).substr(0, kDrawLimit), std::min(p.column, kDrawLimit),
                        encoding());
}

std::size_t ReportView::columnAt(std::size_t row, int unit) const {
    return columnOfUnit(rowBytes(row).substr(0, kDrawLimit), unit, encoding());
}

void ReportView::setSelection(Position anchor, Position caret) {
    anchor_ = clamped(anchor);
    caret_ = clamped(caret);
    wantedX_ = -1;
    ensureCaretVisible();
    viewport()->update();
}

void ReportView::selectAll() {
    const std::size_t last = rowCount() - 1;
    anchor_ = {};
    caret_ = {last, rowBytes(last).size()};
    viewport()->update();
}

std::string ReportView::selectedBytes() const {
    if (!lines_ || !hasSelection()) {
        return {};
    }
    // Clamped: the list may have shrunk since the selection was made.
    const std::size_t from = offsetOf(clamped(std::min(anchor_, caret_)));
    const std::size_t to = offsetOf(clamped(std::max(anchor_, caret_)));
    return lines_->text().substr(from, to - from);
}

QString ReportView::selectedText() const {
    // Selections start and end between lines or inside one, never inside a CR LF.
    return toViewText(selectedBytes(), encoding());
}

void ReportView::copy() const {
    if (hasSelection()) {
        QGuiApplication::clipboard()->setText(selectedText());
    }
}

std::size_t ReportView::topRow() const {
    return static_cast<std::size_t>(verticalScrollBar()->value());
}

int ReportView::rowHeight() const {
    return std::max(1, QFontMetrics(font()).height());
}

int ReportView::visibleRows() const {
    return std::max(1, (viewport()->height() - kMargin) / rowHeight());
}

void ReportView::updateScrollRange() {
    const std::size_t rows = rowCount();
    const auto visible = static_cast<std::size_t>(visibleRows());
    const std::size_t last = rows > visible ? rows - visible : 0;
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, static_cast<int>(std::min<std::size_t>(last, INT_MAX)));
    bar->setPageStep(visibleRows());
    bar->setSingleStep(1);
}

QString ReportView::rowChars(std::size_t row) const {
    return lineChars(rowBytes(row).substr(0, kDrawLimit), encoding());
}

void ReportView::layOut(QTextLayout& layout, std::size_t row) const {
    layout.setText(rowChars(row));
    layout.setFont(font());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTabStopDistance(tabStop_);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
        line.setLineWidth(1 << 24);
        line.setPosition(QPointF(0, 0));
    }
    layout.endLayout();
}

qreal ReportView::xOf(Position p) const {
    QTextLayout layout;
    layOut(layout, p.line);
    const QTextLine line = layout.lineAt(0);
    if (!line.isValid()) {
        return 0;
    }
    return line.cursorToX(unitOf(p));
}

ReportView::Position ReportView::positionAt(QPoint point) const {
    const long long rowsDown =
        static_cast<long long>(std::floor(double(point.y() - kMargin) / rowHeight()));
    const long long row = static_cast<long long>(topRow()) + rowsDown;
    const std::size_t last = rowCount() - 1;
    if (row < 0) {
        return {};
    }
    if (static_cast<unsigned long long>(row) > last) {
        return {last, rowBytes(last).size()};
    }
    const auto line = static_cast<std::size_t>(row);
    QTextLayout layout;
    layOut(layout, line);
    const QTextLine textLine = layout.lineAt(0);
    if (!textLine.isValid()) {
        return {line, 0};
    }
    return {line, columnAt(line, textLine.xToCursor(point.x() - kMargin + xOffset_))};
}

void ReportView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const int height = rowHeight();
    const Position from = clamped(std::min(anchor_, caret_));
    const Position to = clamped(std::max(anchor_, caret_));
    const Position caret = clamped(caret_);
    const QPalette& pal = palette();
    QTextCharFormat selected;
    selected.setBackground(pal.brush(QPalette::Highlight));
    selected.setForeground(pal.brush(QPalette::HighlightedText));
    const qreal breakWidth = QFontMetricsF(font()).horizontalAdvance(u' ');
    const std::size_t rows = rowCount();
    const std::size_t top = topRow();
    // One row more than fit whole: the last one shows in part.
    const std::size_t end = std::min(rows, top + static_cast<std::size_t>(visibleRows()) + 2);
    for (std::size_t row = top; row < end; ++row) {
        const qreal y = kMargin + static_cast<qreal>(row - top) * height;
        const QPointF origin(kMargin - xOffset_, y);
        QTextLayout layout;
        layOut(layout, row);
        const QTextLine line = layout.lineAt(0);
        QList<QTextLayout::FormatRange> ranges;
        if (from.line <= row && row <= to.line && from != to) {
            const int first = row == from.line ? unitOf(from) : 0;
            const int last = row == to.line ? unitOf(to) : static_cast<int>(layout.text().size());
            if (last > first) {
                ranges.append({first, last - first, selected});
            }
            // A selected break shows as a highlighted space after the line's end.
            if (row < to.line && line.isValid()) {
                const qreal x = origin.x() + line.cursorToX(static_cast<int>(layout.text().size()));
                painter.fillRect(QRectF(x, y, breakWidth, height), selected.background());
            }
        }
        layout.draw(&painter, origin, ranges);
        if (row == caret.line && caretShown_ && hasFocus() && line.isValid()) {
            const qreal x = origin.x() + line.cursorToX(unitOf(caret));
            painter.fillRect(QRectF(x, y, 1, height), pal.brush(QPalette::Text));
        }
    }
}

void ReportView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
}

void ReportView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        tabStop_ = 8 * QFontMetricsF(font()).horizontalAdvance(u' ');
        updateScrollRange();
        viewport()->update();
    }
}

ReportView::Position ReportView::wordStart(Position p) const {
    const std::string_view bytes = rowBytes(p.line);
    std::size_t c = p.column;
    while (c > 0 && isWordChar(charAt(bytes, previousColumn(bytes, c, encoding()), encoding()))) {
        c = previousColumn(bytes, c, encoding());
    }
    return {p.line, c};
}

ReportView::Position ReportView::wordEnd(Position p) const {
    const std::string_view bytes = rowBytes(p.line);
    std::size_t c = p.column;
    while (c < bytes.size() && isWordChar(charAt(bytes, c, encoding()))) {
        c = nextColumn(bytes, c, encoding());
    }
    return {p.line, c};
}

void ReportView::keyPressEvent(QKeyEvent* event) {
    if (event == QKeySequence::SelectAll) {
        selectAll();
        return;
    }
    if (event == QKeySequence::Copy) {
        copy();
        return;
    }
    const std::size_t rows = rowCount();
    const Position at = clamped(caret_);
    const std::size_t length = rowBytes(at.line).size();
    // Up, Down and the page keys keep the caret's x; they move the caret this many rows.
    long long rowsDown = 0;
    bool vertical = false;
    std::optional<Position> to;
    bool extend = false;
    auto is = [event, &extend](QKeySequence::StandardKey move, QKeySequence::StandardKey select) {
        if (event->matches(select)) {
            extend = true;
            return true;
        }
        return event->matches(move);
    };
    if (is(QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar)) {
        const std::string_view bytes = rowBytes(at.line);
        to = at.column < length   ? Position{at.line, nextColumn(bytes, at.column, encoding())}
             : at.line + 1 < rows ? Position{at.line + 1, 0}
                                  : at;
    } else if (is(QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar)) {
        const std::string_view bytes = rowBytes(at.line);
        to = at.column > 0 ? Position{at.line, previousColumn(bytes, at.column, encoding())}
             : at.line > 0 ? Position{at.line - 1, rowBytes(at.line - 1).size()}
                           : at;
    } else if (is(QKeySequence::MoveToNextWord, QKeySequence::SelectNextWord)) {
        if (at.column == length) {
            to = at.line + 1 < rows ? Position{at.line + 1, 0} : at;
        } else {
            const std::string_view bytes = rowBytes(at.line);
            Position p = wordEnd(at);
            if (p == at) {
                p.column = nextColumn(bytes, p.column, encoding()); // not in a word: pass one
            }
            while (p.column < length && bytes[p.column] == ' ') {
                ++p.column;
            }
            to = p;
        }
    } else if (is(QKeySequence::MoveToPreviousWord, QKeySequence::SelectPreviousWord)) {
        if (at.column == 0) {
            to = at.line > 0 ? Position{at.line - 1, rowBytes(at.line - 1).size()} : at;
        } else {
            const std::string_view bytes = rowBytes(at.line);
            Position p = at;
            while (p.column > 0 && bytes[p.column - 1] == ' ') {
                --p.column;
            }
            const Position start = wordStart(p);
            to = start != p || p.column == 0
                     ? start
                     : Position{p.line, previousColumn(bytes, p.column, encoding())};
        }
    } else if (is(QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine)) {
        to = Position{at.line, 0};
    } else if (is(QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine)) {
        to = Position{at.line, length};
    } else if (is(QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument)) {
        to = Position{};
    } else if (is(QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument)) {
        to = Position{rows - 1, rowBytes(rows - 1).size()};
    } else if (is(QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine)) {
        vertical = true;
        rowsDown = 1;
    } else if (is(QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine)) {
        vertical = true;
        rowsDown = -1;
    } else if (is(QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage)) {
        vertical = true;
        rowsDown = visibleRows();
    } else if (is(QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage)) {
        vertical = true;
        rowsDown = -visibleRows();
    } else {
        // Typing, editing keys and shortcuts are not the view's: the window may take them.
        event->ignore();
        return;
    }
    if (vertical) {
        const qreal x = wantedX_ >= 0 ? wantedX_ : xOf(at);
        const long long target = std::clamp(static_cast<long long>(at.line) + rowsDown, 0LL,
                                            static_cast<long long>(rows) - 1);
        const auto row = static_cast<std::size_t>(target);
        if (std::abs(rowsDown) > 1) {
            // A page key turns the page too, so the caret keeps its place in the view.
            QScrollBar* bar = verticalScrollBar();
            bar->setValue(static_cast<int>(
                std::clamp<long long>(bar->value() + rowsDown, 0, bar->maximum())));
        }
        QTextLayout layout;
        layOut(layout, row);
        const QTextLine line = layout.lineAt(0);
        moveCaret({row, line.isValid() ? columnAt(row, line.xToCursor(x)) : 0}, extend);
        wantedX_ = x;
    } else {
        moveCaret(*to, extend);
    }
}

void ReportView::moveCaret(Position to, bool keepAnchor) {
    caret_ = clamped(to);
    if (!keepAnchor) {
        anchor_ = caret_;
    }
    wantedX_ = -1;
    ensureCaretVisible();
    restartBlink();
    viewport()->update();
}

void ReportView::ensureCaretVisible() {
    QScrollBar* bar = verticalScrollBar();
    const std::size_t top = topRow();
    const auto visible = static_cast<std::size_t>(visibleRows());
    if (caret_.line < top) {
        bar->setValue(static_cast<int>(caret_.line));
    } else if (caret_.line >= top + visible) {
        bar->setValue(static_cast<int>(std::min<std::size_t>(caret_.line - visible + 1, INT_MAX)));
    }
    const int x = static_cast<int>(std::ceil(xOf(caret_)));
    const int width = std::max(1, viewport()->width() - 2 * kMargin);
    if (x < xOffset_) {
        xOffset_ = std::max(0, x - width / 4);
        viewport()->update();
    } else if (x > xOffset_ + width - 1) {
        xOffset_ = x - width + width / 4;
        viewport()->update();
    }
}

void ReportView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    dragging_ = true;
    dragPoint_ = event->position().toPoint();
    moveCaret(positionAt(dragPoint_), event->modifiers() & Qt::ShiftModifier);
}

void ReportView::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_ || !(event->buttons() & Qt::LeftButton)) {
        return;
    }
    dragPoint_ = event->position().toPoint();
    // Held above or below the view, the selection goes on growing as the view scrolls.
    if (viewport()->rect().contains(QPoint(viewport()->width() / 2, dragPoint_.y()))) {
        autoScroll_.stop();
    } else if (!autoScroll_.isActive()) {
        autoScroll_.start(50, this);
    }
    moveCaret(positionAt(dragPoint_), true);
}

void ReportView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !dragging_) {
        return;
    }
    dragging_ = false;
    autoScroll_.stop();
    // The desktop's selection buffer, where it has one, takes what the mouse selected.
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (hasSelection() && clipboard->supportsSelection()) {
        clipboard->setText(selectedText(), QClipboard::Selection);
    }
}

void ReportView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const Position at = positionAt(event->position().toPoint());
    anchor_ = wordStart(at);
    caret_ = wordEnd(at);
    wantedX_ = -1;
    dragging_ = false;
    viewport()->update();
}

void ReportView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    restartBlink();
    viewport()->update();
}

void ReportView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    blink_.stop();
    viewport()->update();
}

void ReportView::restartBlink() {
    caretShown_ = true;
    const int flash = QApplication::cursorFlashTime();
    if (hasFocus() && flash > 0) {
        blink_.start(flash / 2, this);
    } else {
        blink_.stop();
    }
}

void ReportView::timerEvent(QTimerEvent* event) {
    if (event->timerId() == blink_.timerId()) {
        caretShown_ = !caretShown_;
        viewport()->update();
    } else if (event->timerId() == autoScroll_.timerId()) {
        QScrollBar* bar = verticalScrollBar();
        bar->setValue(bar->value() + (dragPoint_.y() < 0 ? -1 : 1));
        moveCaret(positionAt(dragPoint_), true);
    } else {
        QAbstractScrollArea::timerEvent(event);
    }
}

void ReportView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* copyAction = menu.addAction(tr("&Copy"), this, &ReportView::copy);
    copyAction->setEnabled(hasSelection());
    menu.addSeparator();
    menu.addAction(tr("Select All"), this, &ReportView::selectAll);
    menu.exec(event->globalPos());
}

void ReportView::scrollContentsBy(int, int) {
    viewport()->update();
}

} // namespace app
