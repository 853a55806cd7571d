/*
 * Draws a report from a borrowed line list and turns keys, mouse and timers into moves of one
 * anchor and caret pair. Places are byte columns in rows; each is converted to UTF-16 indexes and
 * pixels only when a row is laid out, and that layout is thrown away after use. Most caret moves
 * go through moveCaret, which clamps, scrolls, repaints and tells assistive technology. A change
 * of the list must reach setLines, linesChanged or linesRemoved before the next use, because the
 * cached character counts, the measured width and the scroll ranges all derive from its text.
 */
#include "app/ReportView.h"

#include "app/ReportViewAccessible.h"
#include "app/ViewText.h"

#include "report/LineList.h"
#include "report/LineText.h"
#include "report/Removal.h"

#include <QAccessible>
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

// A tab reaches the next multiple of this many columns, as on the printer.
constexpr int kTabColumns = 8;

// The width of eight spaces in pixels: with a 7-pixel space a tab stop falls every 56 pixels. It
// depends on the font, so a font change has to compute it again.
qreal tabStopOf(const QFont& font) {
    return kTabColumns * QFontMetricsF(font).horizontalAdvance(u' ');
}

// The underscore joins words, so a name such as total_2 is selected whole, while a hyphen or a
// full stop ends a word.
bool isWordChar(char32_t ch) {
    return QChar::isLetterOrNumber(ch) || ch == u'_';
}

} // namespace

ReportView::ReportView(QWidget* parent) : QAbstractScrollArea(parent) {
    installReportViewAccessible();
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    viewport()->setCursor(Qt::IBeamCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    // The tab stop comes before measureWidth, whose layout uses it, and the width before
    // updateScrollRange, which reads contentWidth_.
    tabStop_ = tabStopOf(font());
    // The phrase's length is kept because readingLength needs it for every form feed. Untranslated
    // it is 11 characters, the trailing space included.
    pageBreakWidth_ = static_cast<std::size_t>(pageBreakReading().size());
    measureWidth();
    updateScrollRange();
}

ReportView::~ReportView() = default;

// The list is borrowed, not copied: it has to outlive its use here, or be replaced by another call
// first. nullptr leaves one empty row. The scroll bars go to 0 only after their ranges have been
// set for the new list.
void ReportView::setLines(const report::LineList* lines) {
    lines_ = lines;
    blockStarts_.clear();
    anchor_ = caret_ = Position{};
    wantedX_ = -1;
    measureWidth();
    updateScrollRange();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
    announceCaret();
}

// Clears the block counts first, since a later offset question would otherwise answer from the old
// text. The caret is clamped against the new rows and the anchor joins it, so no selection spans
// text that has changed.
void ReportView::textChanged() {
    blockStarts_.clear();
    anchor_ = caret_ = clamped(caret_);
    wantedX_ = -1;
    measureWidth();
    updateScrollRange();
    viewport()->update();
}

void ReportView::linesChanged() {
    textChanged();
    announceCaret();
}

// Expects the list to be already without the removed lines, while each piece still gives its line
// numbers as they were before the removal. The pieces must be in ascending order.
void ReportView::linesRemoved(const report::Removed& removed) {
    textChanged();
    if (removed.pieces.empty()) {
        announceCaret();
        return;
    }
    if (QAccessible::isActive()) {
        // In order, each at its place in the text as the ones before it left it: a
        // reader's copy of the text then shrinks exactly as the text did.
        std::size_t linesBefore = 0;
        // The removed text holds the pieces' bytes end to end, so this running count is where the
        // next piece begins in it.
        std::size_t bytesBefore = 0;
        for (const report::Removed::Piece& piece : removed.pieces) {
            // Subtracting the lines already reported gives the piece's place in the shrunken text.
            // With 3 lines gone at row 10 and 2 at row 20, the second is reported at row 17. Later
            // pieces lie after that place, so their absence from the list does not shift its
            // offset.
            const Position at = clamped({piece.lines.first - linesBefore, 0});
            QAccessibleTextRemoveEvent event(
                this, static_cast<int>(std::min<std::size_t>(characterOffset(at), INT_MAX)),
                reading(std::string_view(removed.text).substr(bytesBefore, piece.bytes)));
            QAccessible::updateAccessibility(&event);
            linesBefore += piece.lines.count;
            bytesBefore += piece.bytes;
        }
    }
    // No lines went before the first piece, so its old line number is also the new number of the
    // line that followed it. If nothing followed, clamping puts the caret at the end of the text.
    moveCaret({removed.pieces.front().lines.first, 0}, false);
}

// At least 1 in every case, so callers can take rowCount() - 1 as the last row. One line ending in
// a break gives two rows; the same line without the break gives one.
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

// Gives an empty view for the extra row after the last line and when there is no list, so callers
// need no special case. The view points into the list and lasts only as long as its text stays
// unchanged.
std::string_view ReportView::rowBytes(std::size_t row) const {
    return lines_ && row < lines_->count() ? lines_->fullLine(row) : std::string_view();
}

std::size_t ReportView::rowOffset(std::size_t row) const {
    if (!lines_) {
        return 0;
    }
    if (row < lines_->count()) {
        // The line's view lies inside the list's text, so the distance between the two pointers is
        // the line's byte offset.
        return static_cast<std::size_t>(lines_->fullLine(row).data() - lines_->text().data());
    }
    // The empty row after the last break starts where the text ends.
    return lines_->text().size();
}

std::size_t ReportView::offsetOf(Position p) const {
    return rowOffset(p.line) + p.column;
}

// Brings a place that may be stale or out of range onto a character start. A row past the end
// becomes the end of the text, but a column past its row's end stays in that row.
ReportView::Position ReportView::clamped(Position p) const {
    const std::size_t last = rowCount() - 1;
    if (p.line > last) {
        return {last, rowBytes(last).size()}; // past the rows: the end of the text
    }
    const std::string_view bytes = rowBytes(p.line);
    std::size_t column = std::min(p.column, bytes.size());
    // Never inside a character: back to where it starts.
    while (column > 0 && column < bytes.size() && encoding() == report::Encoding::Utf8 &&
           report::isContinuation(bytes[column])) {
        // In a UTF-8 row with a three-byte character at columns 4 to 6, column 6 steps back to 4.
        // The row's end is left alone, as there is no byte there to test.
        --column;
    }
    return {p.line, column};
}

report::Encoding ReportView::encoding() const {
    // Without a list there are no bytes to decode, so the one-byte encoding serves as a plain
    // default.
    return lines_ ? lines_->encoding() : report::Encoding::Windows1252;
}

void ReportView::setSelection(Position anchor, Position caret) {
    anchor_ = clamped(anchor);
    caret_ = clamped(caret);
    wantedX_ = -1;
    ensureCaretVisible();
    viewport()->update();
    announceCaret();
}

// Leaves the scroll position where it is, although the caret goes to the end of the text.
void ReportView::selectAll() {
    const std::size_t last = rowCount() - 1;
    anchor_ = {};
    caret_ = {last, rowBytes(last).size()};
    viewport()->update();
    announceCaret();
}

// Takes its two places in either order: they compare by row, then by column. The bytes come
// straight from the list's text, breaks included.
std::string ReportView::bytesBetween(Position from, Position to) const {
    if (!lines_) {
        return {};
    }
    // Clamped: the list may have shrunk since the places were taken.
    const std::size_t start = offsetOf(clamped(std::min(from, to)));
    const std::size_t end = offsetOf(clamped(std::max(from, to)));
    return lines_->text().substr(start, end - start);
}

std::string ReportView::selectedBytes() const {
    return hasSelection() ? bytesBetween(anchor_, caret_) : std::string();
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
    // Never 0, because visibleRows and positionAt divide by it.
    return std::max(1, QFontMetrics(font()).height());
}

// Counts rows that fit whole below the top margin, and at least one, so a tiny viewport still has
// a page to move by. A height of 404 with 20-pixel rows gives 20.
int ReportView::visibleRows() const {
    return std::max(1, (viewport()->height() - kMargin) / rowHeight());
}

void ReportView::updateScrollRange() {
    const std::size_t rows = rowCount();
    const auto visible = static_cast<std::size_t>(visibleRows());
    // The vertical bar counts rows, not pixels. With 100 rows and 30 in sight it ends at 70, where
    // the last row is the lowest one shown whole.
    const std::size_t last = rows > visible ? rows - visible : 0;
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, static_cast<int>(std::min<std::size_t>(last, INT_MAX)));
    bar->setPageStep(visibleRows());
    bar->setSingleStep(1);

    // One pixel more than the widest line, for the caret at its end.
    QScrollBar* across = horizontalScrollBar();
    const int width = viewport()->width();
    // The horizontal bar counts pixels. Content 500 wide in a 400-pixel viewport gives 500 + 8 + 1
    // - 400 = 109.
    across->setRange(0, std::max(0, contentWidth_ + 2 * kMargin + 1 - width));
    across->setPageStep(width);
    across->setSingleStep(std::max(1, QFontMetrics(font()).averageCharWidth()));
}

void ReportView::measureWidth() {
    // The row with the most characters, a tab counted at its widest, is the one laid
    // out: in a report's fixed-pitch font it is the widest. A wider line in another
    // font still comes into sight as the caret reaches it.
    std::size_t widest = 0;
    std::size_t most = 0;
    if (lines_) {
        // One search of the whole text spares a tab count in each row when the report has no tabs.
        const bool tabs = lines_->text().find('\t') != std::string::npos;
        for (std::size_t row = 0; row < lines_->count(); ++row) {
            const std::string_view bytes = rowBytes(row);
            std::size_t columns = bytes.size();
            if (tabs) {
                const auto tabCount = std::count(bytes.begin(), bytes.end(), '\t');
                // A tab is already counted once as a byte, so it adds the other seven columns: 10
                // bytes with 2 tabs count as 24.
                columns += static_cast<std::size_t>((kTabColumns - 1) * tabCount);
            }
            if (columns > most) {
                most = columns;
                widest = row;
            }
        }
    }
    QTextLayout layout;
    layOut(layout, widest);
    const QTextLine line = layout.lineAt(0);
    contentWidth_ = line.isValid() ? static_cast<int>(std::ceil(line.naturalTextWidth())) : 0;
}

QString ReportView::rowChars(std::size_t row) const {
    return lineChars(rowBytes(row).substr(0, kDrawLimit), encoding());
}

// A place's index in its row's drawn characters (UTF-16 units, as Qt's layout counts).
int ReportView::charIndex(Position p) const {
    return unitOfColumn(rowBytes(p.line).substr(0, kDrawLimit), std::min(p.column, kDrawLimit),
                        encoding());
}

std::size_t ReportView::byteColumn(std::size_t row, int index) const {
    return columnOfUnit(rowBytes(row).substr(0, kDrawLimit), index, encoding());
}

QString ReportView::pageBreakReading() {
    return tr("page break ");
}

// Replaces form feeds after decoding. readingLength has to count by the same rule, or the offsets
// told to a screen reader would drift from the text it was given.
QString ReportView::reading(std::string_view bytes) const {
    QString chars = toViewText(bytes, encoding());
    chars.replace(u'\f', pageBreakReading());
    return chars;
}

std::size_t ReportView::readingLength(std::string_view bytes) const {
    const bool utf8 = encoding() == report::Encoding::Utf8;
    std::size_t n = 0;
    for (const char b : bytes) {
        if (b == '\f') {
            // In an untranslated reading, a letter, a form feed and a letter count 1 + 11 + 1 =
            // 13.
            n += pageBreakWidth_;
        } else if (!utf8 || !report::isContinuation(b)) {
            ++n; // a UTF-8 character counts at its first byte
        }
    }
    return n;
}

// Fills the cache in one pass over the text. There is at least one row, so the result has at least
// one entry, and an empty vector can stand for "not counted yet".
void ReportView::countBlocks() const {
    const std::size_t rows = rowCount();
    blockStarts_.reserve(rows / kBlockRows + 1);
    std::size_t n = 0;
    for (std::size_t row = 0; row < rows; ++row) {
        if (row % kBlockRows == 0) {
            // Stored before the row itself is added: entry 2 holds the characters before row 128,
            // and entry 0 is 0.
            blockStarts_.push_back(n);
        }
        n += readingLength(rowBytes(row)) + 1; // and its break
    }
}

// The row must be one of the shown rows, which characterOffset makes sure of by clamping. Row 130
// takes block 2's count and adds rows 128 and 129.
std::size_t ReportView::charactersBefore(std::size_t row) const {
    if (blockStarts_.empty()) {
        countBlocks();
    }
    const std::size_t block = row / kBlockRows;
    std::size_t n = blockStarts_[block];
    for (std::size_t r = block * kBlockRows; r < row; ++r) {
        n += readingLength(rowBytes(r)) + 1;
    }
    return n;
}

std::size_t ReportView::characterOffset(Position p) const {
    const Position at = clamped(p);
    return charactersBefore(at.line) + readingLength(rowBytes(at.line).substr(0, at.column));
}

// The offset of the end of the text. The last row has no break after it, so none is counted.
std::size_t ReportView::characterCount() const {
    const std::size_t last = rowCount() - 1;
    return characterOffset({last, rowBytes(last).size()});
}

// The inverse of characterOffset. For rows "ab" and "cd", offset 2 is the end of the first row,
// before its break, and offset 3 is the start of the second. An offset past the text ends up at
// its end.
ReportView::Position ReportView::positionOfCharacter(std::size_t offset) const {
    if (blockStarts_.empty()) {
        countBlocks();
    }
    // The last block that starts at or before the offset, then its row, then the column.
    const auto block = static_cast<std::size_t>(
        std::upper_bound(blockStarts_.begin(), blockStarts_.end(), offset) - blockStarts_.begin() -
        1);
    offset -= blockStarts_[block];
    std::size_t row = block * kBlockRows;
    // Stops at the last row even when some offset is left over; the column loop below then runs to
    // that row's end.
    for (; row + 1 < rowCount(); ++row) {
        const std::size_t chars = readingLength(rowBytes(row)) + 1;
        if (offset < chars) {
            break;
        }
        offset -= chars;
    }
    const std::string_view bytes = rowBytes(row);
    std::size_t column = 0;
    while (column < bytes.size()) {
        const std::size_t width = bytes[column] == '\f' ? pageBreakWidth_ : 1;
        if (offset < width) {
            break;
        }
        offset -= width;
        column = nextColumn(bytes, column, encoding());
    }
    return clamped({row, column});
}

QString ReportView::characters(Position from, Position to) const {
    return reading(bytesBetween(from, to));
}

// Makes the row a single unwrapped line starting at x 0, without margin or scroll offset; callers
// add those. Drawing, measuring and hit testing all use it, so a click lands on the character that
// was painted there.
void ReportView::layOut(QTextLayout& layout, std::size_t row) const {
    layout.setText(rowChars(row));
    layout.setFont(font());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTabStopDistance(tabStop_);
    layout.setTextOption(option);
    // Keeps the shaped text after endLayout for the cursor queries and the drawing that follow.
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
        // Leaves 1024 pixels for each of the 16384 characters a row may draw.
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
    return line.cursorToX(charIndex(p));
}

QRect ReportView::characterRect(Position p) const {
    const Position at = clamped(p);
    const qreal x = xOf(at);
    // At a row's end both places are the same and the difference is 0, so the rectangle gets the
    // minimum width of 1 pixel.
    const qreal next =
        xOf(at.column < rowBytes(at.line).size()
                ? Position{at.line, nextColumn(rowBytes(at.line), at.column, encoding())}
                : at);
    // Signed, because a row above the view has a negative distance and a rectangle with a negative
    // top.
    const long long rowsDown = static_cast<long long>(at.line) - static_cast<long long>(topRow());
    const int left = kMargin - horizontalScrollBar()->value() + static_cast<int>(std::floor(x));
    const int top = kMargin + static_cast<int>(rowsDown * rowHeight());
    return {left, top, std::max(1, static_cast<int>(std::ceil(next - x))), rowHeight()};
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
    // Undoes the margin and the horizontal scroll that painting adds, since the layout's own x
    // starts at 0.
    const int index = textLine.xToCursor(point.x() - kMargin + horizontalScrollBar()->value());
    return {line, byteColumn(line, index)};
}

void ReportView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const int height = rowHeight();
    // The places are ordered here because the anchor may lie after the caret, when a selection was
    // made backwards.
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
        const QPointF origin(kMargin - horizontalScrollBar()->value(), y);
        QTextLayout layout;
        layOut(layout, row);
        const QTextLine line = layout.lineAt(0);
        QList<QTextLayout::FormatRange> ranges;
        if (from.line <= row && row <= to.line && from != to) {
            const int first = row == from.line ? charIndex(from) : 0;
            // Rows between the first and the last are selected to their end. An empty row gives 0
            // for both indexes and so no range, and only its break is highlighted.
            const int last = charIndex(row == to.line ? to : Position{row, rowBytes(row).size()});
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
        // The blink hides the caret by flipping caretShown_, and losing focus hides it through
        // hasFocus(), so both need only a repaint.
        if (row == caret.line && caretShown_ && hasFocus() && line.isValid()) {
            const qreal x = origin.x() + line.cursorToX(charIndex(caret));
            painter.fillRect(QRectF(x, y, 1, height), pal.brush(QPalette::Text));
        }
    }
}

void ReportView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // Lines do not wrap, so a new size changes what fits but not the measured width.
    updateScrollRange();
}

void ReportView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // Has to precede measureWidth, whose layout places tabs by it.
        tabStop_ = tabStopOf(font());
        measureWidth();
        updateScrollRange();
        viewport()->update();
    }
}

// Tests the character before the column and steps back while it belongs to a word: in "foo bar"
// column 5 gives 4. Where no word precedes the place, it comes back unchanged, which previousWord
// uses as a sign.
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

// A break counts as one step, from the end of a row to column 0 of the next.
ReportView::Position ReportView::nextChar(Position p) const {
    if (p.column < rowBytes(p.line).size()) {
        return {p.line, nextColumn(rowBytes(p.line), p.column, encoding())};
    }
    return p.line + 1 < rowCount() ? Position{p.line + 1, 0} : p;
}

ReportView::Position ReportView::previousChar(Position p) const {
    if (p.column > 0) {
        return {p.line, previousColumn(rowBytes(p.line), p.column, encoding())};
    }
    return p.line > 0 ? Position{p.line - 1, rowBytes(p.line - 1).size()} : p;
}

// To the end of the word and the spaces after it; at a line's end, to the next line.
ReportView::Position ReportView::nextWord(Position p) const {
    const std::string_view bytes = rowBytes(p.line);
    if (p.column == bytes.size()) {
        return nextChar(p);
    }
    // In "foo  bar" column 0 goes to 3 and then over both spaces to 5. Only the space character is
    // skipped this way; a tab is passed as a single character.
    Position to = wordEnd(p);
    if (to == p) {
        to.column = nextColumn(bytes, to.column, encoding()); // not in a word: pass one
    }
    while (to.column < bytes.size() && bytes[to.column] == ' ') {
        ++to.column;
    }
    return to;
}

// Back over spaces to the start of the word before them; at a line's start, to the
// line before.
ReportView::Position ReportView::previousWord(Position p) const {
    if (p.column == 0) {
        return previousChar(p);
    }
    const std::string_view bytes = rowBytes(p.line);
    Position to = p;
    while (to.column > 0 && bytes[to.column - 1] == ' ') {
        --to.column;
    }
    // An unchanged place away from column 0 means that a character such as a comma stands before
    // it, and the move passes just that one.
    const Position start = wordStart(to);
    return start != to || to.column == 0
               ? start
               : Position{to.line, previousColumn(bytes, to.column, encoding())};
}

// Works out all targets from the present caret, then picks the one whose platform shortcut
// matches. Row moves carry no place, because their column depends on the x that moveRows keeps.
// nullopt means the key is not a caret move.
std::optional<ReportView::KeyMove> ReportView::keyMove(const QKeyEvent& event) const {
    using Key = QKeySequence::StandardKey;
    struct Binding {
        Key move;
        Key select;
        KeyMove target;
    };
    const Position at = clamped(caret_);
    const std::size_t last = rowCount() - 1;
    const long long page = visibleRows();
    const Binding bindings[] = {
        {Key::MoveToNextChar, Key::SelectNextChar, {nextChar(at)}},
        {Key::MoveToPreviousChar, Key::SelectPreviousChar, {previousChar(at)}},
        {Key::MoveToNextWord, Key::SelectNextWord, {nextWord(at)}},
        {Key::MoveToPreviousWord, Key::SelectPreviousWord, {previousWord(at)}},
        {Key::MoveToStartOfLine, Key::SelectStartOfLine, {Position{at.line, 0}}},
        {Key::MoveToEndOfLine, Key::SelectEndOfLine, {Position{at.line, rowBytes(at.line).size()}}},
        {Key::MoveToStartOfDocument, Key::SelectStartOfDocument, {Position{}}},
        {Key::MoveToEndOfDocument,
         Key::SelectEndOfDocument,
         {Position{last, rowBytes(last).size()}}},
        {Key::MoveToNextLine, Key::SelectNextLine, {std::nullopt, 1}},
        {Key::MoveToPreviousLine, Key::SelectPreviousLine, {std::nullopt, -1}},
        {Key::MoveToNextPage, Key::SelectNextPage, {std::nullopt, page}},
        {Key::MoveToPreviousPage, Key::SelectPreviousPage, {std::nullopt, -page}},
    };
    for (const Binding& binding : bindings) {
        if (event.matches(binding.select)) {
            KeyMove move = binding.target;
            move.extend = true;
            return move;
        }
        if (event.matches(binding.move)) {
            return binding.target;
        }
    }
    return std::nullopt;
}

void ReportView::keyPressEvent(QKeyEvent* event) {
    if (event == QKeySequence::SelectAll) {
        selectAll();
    } else if (event == QKeySequence::Copy) {
        copy();
    } else if (const std::optional<KeyMove> move = keyMove(*event); !move) {
        // Typing, editing keys and shortcuts are not the view's: the window may take them.
        event->ignore();
    } else if (move->to) {
        moveCaret(*move->to, move->extend);
    } else {
        moveRows(move->rows, move->extend);
    }
}

// Up, Down and the page keys keep the caret's x over shorter lines.
void ReportView::moveRows(long long rowsDown, bool keepAnchor) {
    const Position at = clamped(caret_);
    const qreal x = wantedX_ >= 0 ? wantedX_ : xOf(at);
    const auto row = static_cast<std::size_t>(std::clamp(
        static_cast<long long>(at.line) + rowsDown, 0LL, static_cast<long long>(rowCount()) - 1));
    if (std::abs(rowsDown) > 1) {
        // A page key turns the page too, so the caret keeps its place in the view.
        QScrollBar* bar = verticalScrollBar();
        bar->setValue(
            static_cast<int>(std::clamp<long long>(bar->value() + rowsDown, 0, bar->maximum())));
    }
    QTextLayout layout;
    layOut(layout, row);
    const QTextLine line = layout.lineAt(0);
    moveCaret({row, line.isValid() ? byteColumn(row, line.xToCursor(x)) : 0}, keepAnchor);
    // Set again after moveCaret, which resets it to -1 as for any other move.
    wantedX_ = x;
}

// With keepAnchor the selection stretches from the old anchor to the new place; without it the
// selection collapses onto the caret.
void ReportView::moveCaret(Position to, bool keepAnchor) {
    caret_ = clamped(to);
    if (!keepAnchor) {
        anchor_ = caret_;
    }
    wantedX_ = -1;
    ensureCaretVisible();
    restartBlink();
    viewport()->update();
    announceCaret();
}

void ReportView::ensureCaretVisible() {
    ensureVisible(caret_);
}

void ReportView::ensureVisible(Position p) {
    const Position at = clamped(p);
    QScrollBar* bar = verticalScrollBar();
    const std::size_t top = topRow();
    const auto visible = static_cast<std::size_t>(visibleRows());
    if (at.line < top) {
        // Scrolls no further than needed: a row above becomes the top one, and a row below becomes
        // the last one shown whole. Row 50 with 30 rows in sight gives a top row of 21.
        bar->setValue(static_cast<int>(at.line));
    } else if (at.line >= top + visible) {
        bar->setValue(static_cast<int>(std::min<std::size_t>(at.line - visible + 1, INT_MAX)));
    }
    const int x = static_cast<int>(std::ceil(xOf(at)));
    const int width = std::max(1, viewport()->width() - 2 * kMargin);
    QScrollBar* across = horizontalScrollBar();
    if (x < across->value()) {
        // Leaves a quarter of the width beyond the caret, so that moving on does not scroll at
        // every character. To the right, x 1000 with a width of 400 scrolls to 700.
        across->setValue(std::max(0, x - width / 4));
    } else if (x > across->value() + width - 1) {
        const int to = x - width + width / 4;
        across->setMaximum(std::max(across->maximum(), to)); // wider than measured
        across->setValue(to);
    }
}

// Returns at once when no assistive technology is active, since the offsets could require counting
// the whole text.
void ReportView::announceCaret() {
    if (!QAccessible::isActive()) {
        return;
    }
    const auto offset = [this](Position p) {
        return static_cast<int>(std::min<std::size_t>(characterOffset(p), INT_MAX));
    };
    QAccessibleTextCursorEvent moved(this, offset(caret_));
    QAccessible::updateAccessibility(&moved);
    QAccessibleTextSelectionEvent selected(this, offset(std::min(anchor_, caret_)),
                                           offset(std::max(anchor_, caret_)));
    // The selection's ends are given in text order, so the caret, which may be at either one, has
    // to be named separately.
    selected.setCursorPosition(offset(caret_));
    QAccessible::updateAccessibility(&selected);
}

void ReportView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        // Other buttons leave the selection alone, so a right click still has something for the
        // menu's Copy to take.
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
        // Started only when idle: a restart at each mouse move would keep putting off the next
        // tick.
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
    // On a character outside any word, with no word touching it, both ends are the same place and
    // nothing is selected.
    anchor_ = wordStart(at);
    caret_ = wordEnd(at);
    wantedX_ = -1;
    // Moves made with the button still down then leave the word's selection as it is.
    dragging_ = false;
    viewport()->update();
    announceCaret();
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
    // Shows the caret at once, so it stays visible while keys move it rather than vanishing in
    // mid-blink.
    caretShown_ = true;
    const int flash = QApplication::cursorFlashTime();
    if (hasFocus() && flash > 0) {
        // The flash time covers one showing and one hiding, so 1000 milliseconds flips the caret
        // every 500. A time of 0 or less leaves it steady.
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
        // One row per tick, at most 20 a second. The timer runs only while the pointer is above or
        // below the viewport, so a y that is not negative means below.
        bar->setValue(bar->value() + (dragPoint_.y() < 0 ? -1 : 1));
        // The pointer may be still, but after the scroll the same point lies over another row, so
        // its place is worked out again.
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

// The vertical bar moves in rows and the horizontal one in pixels, so the distances are not used
// to shift pixels; the rows in sight are painted afresh.
void ReportView::scrollContentsBy(int, int) {
    viewport()->update();
}

} // namespace app
