/*
 * Answers assistive technology's questions about a ReportView by turning each into calls on that
 * view. An incoming int offset becomes a row and byte column through positionOfCharacter(), and
 * places go back out through characterOffset(). Nothing is stored here, so an answer follows the
 * text, caret and selection as they stand at the call. The text before or after an offset is found
 * by asking textAtOffset() twice. Qt builds these objects through the factory, which
 * installReportViewAccessible() has to register first.
 */
#include "app/ReportViewAccessible.h"

#include "app/ReportView.h"

#include <algorithm>
#include <climits>
#include <string>

namespace app {

namespace {

using Position = ReportView::Position;

// Qt's text interface counts in int, the view in size_t. A count past INT_MAX stays at INT_MAX,
// where a bare cast could turn it negative.
int toInt(std::size_t n) {
    return static_cast<int>(std::min<std::size_t>(n, INT_MAX));
}

// A negative offset counts as 0, the start of the text; a bare cast would make -1 the largest
// size_t.
std::size_t toSize(int n) {
    return static_cast<std::size_t>(std::max(0, n));
}

// Words, sentences and characters are found within one line by Qt's own rules, run
// over that line's text alone: asking them of the whole text would copy a large
// report for every question.
class LineText : public QAccessibleTextInterface {
  public:
    // Only text() and characterCount() carry real answers, since Qt's inherited textAtOffset()
    // finds its boundaries from these two. The other overrides are there because the interface
    // declares them pure virtual.
    explicit LineText(QString text) : text_(std::move(text)) {}
    QString text(int startOffset, int endOffset) const override {
        return text_.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(text_.size()); }
    void selection(int, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
        return {};
    }

  private:
    QString text_;
};

// Qt offers each factory an object with its class name; nullptr leaves the object to other
// factories. The name has to match the meta-object's, namespace included: after a rename of the
// class this would still compile but no longer match.
QAccessibleInterface* factory(const QString& className, QObject* object) {
    if (className == QLatin1String("app::ReportView") && object && object->isWidgetType()) {
        return new ReportViewAccessible(static_cast<ReportView*>(object));
    }
    return nullptr;
}

} // namespace

ReportViewAccessible::ReportViewAccessible(ReportView* view)
    : QAccessibleWidget(view, QAccessible::EditableText) {}

ReportView* ReportViewAccessible::view() const {
    return static_cast<ReportView*>(widget());
}

// The constructor gives the role of an editable text, so the state has to say that this one can be
// read and selected but not changed.
QAccessible::State ReportViewAccessible::state() const {
    QAccessible::State s = QAccessibleWidget::state();
    s.readOnly = true;
    s.editable = false;
    s.multiLine = true;
    s.selectableText = true;
    return s;
}

QString ReportViewAccessible::text(QAccessible::Text t) const {
    if (t == QAccessible::Value) {
        return {}; // the text is read through the text interface, a line at a time
    }
    return QAccessibleWidget::text(t);
}

// The result travels as void*, so the cast to the text interface has to happen here: that base
// lies at another address in the object than QAccessibleWidget, and a plain this would point to
// the wrong one.
void* ReportViewAccessible::interface_cast(QAccessible::InterfaceType t) {
    if (t == QAccessible::TextInterface) {
        return static_cast<QAccessibleTextInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(t);
}

// Offsets inside a page break's words stand for the place before it: a start there takes in the
// whole reading, an end there leaves it out.
QString ReportViewAccessible::text(int startOffset, int endOffset) const {
    return view()->characters(view()->positionOfCharacter(toSize(startOffset)),
                              view()->positionOfCharacter(toSize(endOffset)));
}

int ReportViewAccessible::characterCount() const {
    return toInt(view()->characterCount());
}

// Finds the place at the offset first, then the unit around it: the whole text, one character, the
// row with its break, or, for the other boundaries, whatever Qt finds within that row. Both out
// parameters are offsets into the whole text in each case.
QString ReportViewAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                           int* startOffset, int* endOffset) const {
    const ReportView& v = *view();
    const std::size_t total = v.characterCount();
    if (boundaryType == QAccessible::NoBoundary) {
        *startOffset = 0;
        *endOffset = toInt(total);
        return text(0, *endOffset);
    }
    const Position at = v.positionOfCharacter(std::min(toSize(offset), total));
    if (boundaryType == QAccessible::CharBoundary) {
        // One character of the report, whose reading may be more than one: a page
        // break's words are read as one.
        const Position next = v.nextChar(at);
        *startOffset = toInt(v.characterOffset(at));
        *endOffset = toInt(v.characterOffset(next));
        return v.characters(at, next);
    }
    // The line with its break, as a text field gives it.
    const Position start{at.line, 0};
    // The step past the row's end takes in its break. On the last row there is none, and
    // nextChar() stays at the end of the text.
    const Position end = v.nextChar({at.line, std::string::npos});
    const auto first = v.characterOffset(start);
    const QString line = v.characters(start, end);
    if (boundaryType == QAccessible::LineBoundary ||
        boundaryType == QAccessible::ParagraphBoundary) {
        *startOffset = toInt(first);
        *endOffset = toInt(v.characterOffset(end));
        return line;
    }
    const LineText inLine(line);
    // The search counts from the row's start, so that start is taken off before and added back
    // after. With a row starting at 100, offset 105 is asked as 5, and a word found at 3 to 8 is
    // given as 103 to 108.
    const QString found = inLine.textAtOffset(toInt(std::min(toSize(offset), total) - first),
                                              boundaryType, startOffset, endOffset);
    *startOffset += toInt(first);
    *endOffset += toInt(first);
    return found;
}

QString ReportViewAccessible::textBeforeOffset(int offset,
                                               QAccessible::TextBoundaryType boundaryType,
                                               int* startOffset, int* endOffset) const {
    int start = 0;
    int end = 0;
    textAtOffset(offset, boundaryType, &start, &end);
    // A unit that starts at 0 has nothing before it; otherwise the character just before its start
    // lies in the unit wanted. In "ab", break, "cd", offset 4 is in the line from 3, and asking
    // again at 2 gives the line from 0 to 3.
    if (start <= 0) {
        *startOffset = *endOffset = -1;
        return {};
    }
    return textAtOffset(start - 1, boundaryType, startOffset, endOffset);
}

QString ReportViewAccessible::textAfterOffset(int offset,
                                              QAccessible::TextBoundaryType boundaryType,
                                              int* startOffset, int* endOffset) const {
    int start = 0;
    int end = 0;
    textAtOffset(offset, boundaryType, &start, &end);
    // End offsets are exclusive, so end is itself the first offset of the next unit. No unit
    // follows at the end of the text, nor when the one found doesn't reach past the offset; a
    // reader stepping forward is told -1 instead of getting the same place again.
    if (end >= characterCount() || end <= offset) {
        *startOffset = *endOffset = -1;
        return {};
    }
    return textAtOffset(end, boundaryType, startOffset, endOffset);
}

int ReportViewAccessible::cursorPosition() const {
    return toInt(view()->characterOffset(view()->caret()));
}

// Anchor and caret go to the same place, so moving the caret also drops the selection.
void ReportViewAccessible::setCursorPosition(int position) {
    const Position at = view()->positionOfCharacter(toSize(position));
    view()->setSelection(at, at);
}

int ReportViewAccessible::selectionCount() const {
    return view()->hasSelection() ? 1 : 0;
}

// The caret may lie before the anchor after a backward selection, so the two are put in order
// here: by row, then by column.
void ReportViewAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    const ReportView& v = *view();
    if (selectionIndex != 0 || !v.hasSelection()) {
        *startOffset = *endOffset = 0;
        return;
    }
    *startOffset = toInt(v.characterOffset(std::min(v.anchor(), v.caret())));
    *endOffset = toInt(v.characterOffset(std::max(v.anchor(), v.caret())));
}

void ReportViewAccessible::addSelection(int startOffset, int endOffset) {
    setSelection(0, startOffset, endOffset); // one selection at a time
}

void ReportViewAccessible::removeSelection(int selectionIndex) {
    if (selectionIndex == 0) {
        const Position caret = view()->caret();
        view()->setSelection(caret, caret);
    }
}

// The start becomes the anchor and the end the caret. The view has one selection, so an index
// other than 0 changes nothing.
void ReportViewAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
    if (selectionIndex == 0) {
        view()->setSelection(view()->positionOfCharacter(toSize(startOffset)),
                             view()->positionOfCharacter(toSize(endOffset)));
    }
}

// The view answers in viewport coordinates, assistive technology expects screen ones; only the
// corner needs mapping.
QRect ReportViewAccessible::characterRect(int offset) const {
    const ReportView& v = *view();
    const QRect inView = v.characterRect(v.positionOfCharacter(toSize(offset)));
    return {v.viewport()->mapToGlobal(inView.topLeft()), inView.size()};
}

int ReportViewAccessible::offsetAtPoint(const QPoint& point) const {
    const ReportView& v = *view();
    const QPoint inView = v.viewport()->mapFromGlobal(point);
    if (!v.viewport()->rect().contains(inView)) {
        return -1;
    }
    return toInt(v.characterOffset(v.positionAt(inView)));
}

// The end is scrolled to first and the start last, so that the start is what stays in sight when
// both don't fit.
void ReportViewAccessible::scrollToSubstring(int startIndex, int endIndex) {
    ReportView& v = *view();
    v.ensureVisible(v.positionOfCharacter(toSize(endIndex)));
    v.ensureVisible(v.positionOfCharacter(toSize(startIndex)));
}

QString ReportViewAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
    // One font and one colour throughout: the whole text is one run.
    Q_UNUSED(offset);
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

void installReportViewAccessible() {
    // The static's initializer runs once, so further calls don't register the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace app
