// The report view on its own, on the offscreen platform: what it selects, copies,
// draws and tells a screen reader.

#include "app/ReportView.h"
#include "app/ViewText.h"

#include "report/Cp1252.h"
#include "report/DeleteHeaders.h"
#include "report/LineList.h"
#include "report/Removal.h"

#include "AccessibleEvents.h"
#include "ViewSupport.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QScrollBar>
#include <QtTest>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

// A left-button mouse event at a point of the view's viewport.
void mouse(app::ReportView& view, QEvent::Type type, QPoint at,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* port = view.viewport();
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::MouseButtons() : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(type, QPointF(at), QPointF(port->mapToGlobal(at)), button, held, modifiers);
    QCoreApplication::sendEvent(port, &event);
}

// Shows a list in a view of the given size; false when the view never comes up.
bool shown(app::ReportView& view, const report::LineList& lines, QSize size = {400, 300}) {
    view.resize(size);
    view.setLines(&lines);
    view.show();
    return QTest::qWaitForWindowExposed(&view);
}

} // namespace

class ReportViewTest : public QObject {
    Q_OBJECT

  private slots:
    // A selection is the exact bytes between its two ends, in either order, breaks as
    // CR LF; ends past a line or past the text stop at its end. The row after a final
    // break is where a selection of whole lines ends.
    void viewSelectionIsTheTextsBytes_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QPoint>("anchor"); // x: column, y: row
        QTest::addColumn<QPoint>("caret");
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray broken("A1\r\nB22\r\nC333\r\n");
        const QByteArray open("A1\r\nB22\r\nC333");
        QTest::newRow("a whole line")
            << broken << 4 << QPoint(0, 1) << QPoint(0, 2) << QByteArray("B22\r\n");
        QTest::newRow("across lines, backwards")
            << broken << 4 << QPoint(2, 2) << QPoint(1, 0) << QByteArray("1\r\nB22\r\nC3");
        QTest::newRow("last line and its break")
            << broken << 4 << QPoint(0, 2) << QPoint(0, 3) << QByteArray("C333\r\n");
        QTest::newRow("last line, no final break")
            << open << 3 << QPoint(0, 2) << QPoint(0, 3) << QByteArray("C333");
        QTest::newRow("ends past the text")
            << open << 3 << QPoint(9, 0) << QPoint(9, 9) << QByteArray("\r\nB22\r\nC333");
        QTest::newRow("empty lines") << QByteArray("\r\n\r\nx") << 3 << QPoint(0, 0) << QPoint(0, 2)
                                     << QByteArray("\r\n\r\n");
        QTest::newRow("empty text")
            << QByteArray() << 1 << QPoint(0, 0) << QPoint(3, 3) << QByteArray();
        QTest::newRow("bytes above 0x7F")
            << QByteArray("\xA0\x80\x81\r\n\x9D\xFF") << 2 << QPoint(0, 0) << QPoint(2, 1)
            << QByteArray("\xA0\x80\x81\r\n\x9D\xFF");
    }
    void viewSelectionIsTheTextsBytes() {
        QFETCH(QByteArray, text);
        QFETCH(int, rows);
        QFETCH(QPoint, anchor);
        QFETCH(QPoint, caret);
        QFETCH(QByteArray, bytes);
        const report::LineList lines(text.toStdString());
        app::ReportView view;
        view.setLines(&lines);
        QCOMPARE(view.rowCount(), std::size_t(rows));
        auto at = [](QPoint p) {
            return app::ReportView::Position{std::size_t(p.y()), std::size_t(p.x())};
        };
        view.setSelection(at(anchor), at(caret));
        QCOMPARE(view.hasSelection(), !bytes.isEmpty());
        QCOMPARE(view.selectedBytes(), bytes.toStdString());
        // The clipboard's text: one character per byte, a line feed per break.
        QString chars;
        for (const char b : bytes.replace("\r\n", "\n")) {
            chars += QChar(report::cp1252ToUnicode(static_cast<unsigned char>(b)));
        }
        QCOMPARE(view.selectedText(), chars);
    }

    // The keyboard moves the caret and, with Shift, selects; Ctrl+C copies what is
    // selected. Lines 1 and 3 share their start, so Up and Down keep the column
    // whatever the font.
    void viewKeyboardSelection_data() {
        QTest::addColumn<QPoint>("start"); // x: column, y: row
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QByteArray>("selected");
        QTest::newRow("three whole lines") << QPoint(0, 0) << "Shift+Down Shift+Down Shift+Down"
                                           << QByteArray("Place Name\r\nabcdefghij\r\nab\r\n");
        QTest::newRow("to the end of a line")
            << QPoint(0, 1) << "Shift+End" << QByteArray("abcdefghij");
        QTest::newRow("to the start of a line")
            << QPoint(7, 1) << "Shift+Home" << QByteArray("abcdefg");
        QTest::newRow("right over a break")
            << QPoint(9, 1) << "Shift+Right Shift+Right" << QByteArray("j\r\n");
        QTest::newRow("left over a break")
            << QPoint(0, 2) << "Shift+Left Shift+Left" << QByteArray("j\r\n");
        QTest::newRow("down past a short line keeps the column")
            << QPoint(7, 1) << "Down Down Shift+Right" << QByteArray("h");
        QTest::newRow("up and back down") << QPoint(7, 3) << "Shift+Up Shift+Up Shift+Up Shift+Down"
                                          << QByteArray("hij\r\nab\r\nabcdefg");
        QTest::newRow("a word and its spaces")
            << QPoint(0, 0) << "Ctrl+Shift+Right" << QByteArray("Place ");
        QTest::newRow("to the end of the text")
            << QPoint(1, 2) << "Ctrl+Shift+End" << QByteArray("b\r\nabcdefghij\r\n");
        QTest::newRow("down at the last row stays")
            << QPoint(0, 4) << "Shift+Up Shift+Down Shift+Down" << QByteArray();
        QTest::newRow("all") << QPoint(1, 2) << "Ctrl+A"
                             << QByteArray("Place Name\r\nabcdefghij\r\nab\r\nabcdefghij\r\n");
        QTest::newRow("a move drops the selection")
            << QPoint(0, 0) << "Shift+Down Right" << QByteArray();
    }
    void viewKeyboardSelection() {
        QFETCH(QPoint, start);
        QFETCH(QString, keys);
        QFETCH(QByteArray, selected);
        const report::LineList lines("Place Name\r\nabcdefghij\r\nab\r\nabcdefghij\r\n");
        app::ReportView view;
        QVERIFY(shown(view, lines));
        const app::ReportView::Position caret{std::size_t(start.y()), std::size_t(start.x())};
        view.setSelection(caret, caret);
        for (const QString& key : keys.split(u' ')) {
            QTest::keySequence(&view, QKeySequence(key));
        }
        QCOMPARE(view.selectedBytes(), selected.toStdString());
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        QTest::keySequence(&view, QKeySequence(QKeySequence::Copy));
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 selected.isEmpty() ? QStringLiteral("before") : view.selectedText());
    }

    // The mouse selects by dragging, by a click and a shift-click, and a word by a
    // double-click. Points are at a row's left edge (column 0) or far right (its end).
    void viewMouseSelection_data() {
        QTest::addColumn<QString>("actions"); // verb row side, ...
        QTest::addColumn<QByteArray>("selected");
        QTest::newRow("drag down") << "press 1 L, move 2 L, move 3 L, release 3 L"
                                   << QByteArray("second line\r\nthird\r\n");
        QTest::newRow("drag up") << "press 3 L, move 1 L, release 1 L"
                                 << QByteArray("second line\r\nthird\r\n");
        QTest::newRow("click, shift-click")
            << "press 1 L, release 1 L, shift 2 R" << QByteArray("second line\r\nthird");
        QTest::newRow("below the text")
            << "press 2 L, move 12 L, release 12 L" << QByteArray("third\r\nlast");
        QTest::newRow("last line, no final break")
            << "press 3 R, move 3 L, release 3 L" << QByteArray("last");
        QTest::newRow("a word") << "press 0 L, release 0 L, double 0 L" << QByteArray("Word");
        QTest::newRow("a click drops the selection")
            << "press 0 L, move 2 L, release 2 L, press 1 R, release 1 R" << QByteArray();
    }
    void viewMouseSelection() {
        QFETCH(QString, actions);
        QFETCH(QByteArray, selected);
        const report::LineList lines("Word one\r\nsecond line\r\nthird\r\nlast");
        app::ReportView view;
        QVERIFY(shown(view, lines));
        const int h = view.rowHeight();
        for (const QString& action : actions.split(QStringLiteral(", "))) {
            const QStringList part = action.split(u' ');
            const QPoint at(part[2] == "L" ? app::ReportView::kMargin
                                           : view.viewport()->width() - 2,
                            app::ReportView::kMargin + part[1].toInt() * h + h / 2);
            if (part[0] == "press") {
                mouse(view, QEvent::MouseButtonPress, at);
            } else if (part[0] == "move") {
                mouse(view, QEvent::MouseMove, at);
            } else if (part[0] == "release") {
                mouse(view, QEvent::MouseButtonRelease, at);
            } else if (part[0] == "shift") {
                mouse(view, QEvent::MouseButtonPress, at, Qt::ShiftModifier);
                mouse(view, QEvent::MouseButtonRelease, at, Qt::ShiftModifier);
            } else if (part[0] == "double") {
                mouse(view, QEvent::MouseButtonDblClick, at);
                mouse(view, QEvent::MouseButtonRelease, at);
            }
        }
        QCOMPARE(view.selectedBytes(), selected.toStdString());
    }

    // Tabs stop every 8 characters: a click just short of the middle of the k-th tab's
    // end lands after it, one just past the middle before it.
    void viewTabStopsEveryEightCharacters() {
        const report::LineList lines("\t\t\t\t\t\t\tX");
        app::ReportView view;
        QVERIFY(shown(view, lines, {705, 273}));
        const qreal tab = 8 * QFontMetricsF(view.font()).horizontalAdvance(u' ');
        const int y = app::ReportView::kMargin + view.rowHeight() / 2;
        for (int k = 1; k <= 7; ++k) {
            const auto x = [&](qreal tabs) {
                return app::ReportView::kMargin + static_cast<int>(std::lround(tabs * tab));
            };
            QCOMPARE(view.positionAt(QPoint(x(k - 0.4), y)).column, std::size_t(k));
            QCOMPARE(view.positionAt(QPoint(x(k - 0.6), y)).column, std::size_t(k - 1));
        }
    }

    // A selection shows highlighted, its lines only.
    void viewPaintsTheSelection() {
        const report::LineList lines("first\r\nsecond\r\nthird\r\nfourth\r\n");
        app::ReportView view;
        QVERIFY(shown(view, lines));
        selectLines(&view, 1, 2);
        const QColor highlight = view.palette().color(QPalette::Highlight);
        QVERIFY(highlight != view.palette().color(QPalette::Base));
        const QImage image = view.viewport()->grab().toImage();
        const int h = view.rowHeight();
        auto highlighted = [&](int row) {
            int n = 0;
            for (int y = app::ReportView::kMargin + row * h;
                 y < app::ReportView::kMargin + (row + 1) * h; ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    n += image.pixelColor(x, y) == highlight;
                }
            }
            return n;
        };
        QCOMPARE(highlighted(0), 0);
        QVERIFY(highlighted(1) > 0);
        QVERIFY(highlighted(2) > 0);
        QCOMPARE(highlighted(3), 0);
    }

    // A line wider than the view brings the horizontal scroll bar, whose range reaches
    // the widest line's end; the caret takes the view along, out and back.
    void viewScrollsAcrossWideLines() {
        const std::string wide = std::string(200, 'w') + "\tEND";
        const report::LineList lines("short\r\n" + wide + "\r\nshort");
        app::ReportView view;
        QVERIFY(shown(view, lines));
        QScrollBar* across = view.horizontalScrollBar();
        QVERIFY(across->isVisible());
        QVERIFY(across->maximum() + across->pageStep() >= view.contentWidth());

        across->setValue(across->maximum());
        const app::ReportView::Position end{1, wide.size()};
        QVERIFY(view.viewport()->rect().contains(view.characterRect(end).topLeft()));

        across->setValue(0);
        view.setSelection({1, 0}, {1, 0});
        QTest::keySequence(&view, QKeySequence(QKeySequence::MoveToEndOfLine));
        QVERIFY(across->value() > 0);
        QVERIFY(view.viewport()->rect().contains(view.characterRect(view.caret()).topLeft()));
        QTest::keySequence(&view, QKeySequence(QKeySequence::MoveToStartOfLine));
        QCOMPARE(across->value(), 0);

        const report::LineList narrow("short\r\nlines");
        view.setLines(&narrow);
        QCOMPARE(across->maximum(), 0);
    }

    // Offsets a reader counts stay right across the blocks they are counted in, in
    // either encoding: every place's offset is the length of what is read before it,
    // and the offset leads back to the place. A form feed reads as the words of a page
    // break; an offset inside them is the place before it.
    void viewCountsWhatAReaderReads_data() {
        QTest::addColumn<QByteArray>("line"); // repeated with its number, 150 times
        QTest::addColumn<bool>("utf8");
        QTest::addColumn<bool>("finalBreak");
        QTest::addColumn<QString>("firstRead"); // the first line as read
        QTest::newRow("Windows-1252") << QByteArray("\xC9mile\t31:30 \x80") << false << true
                                      << QString::fromUtf16(u"0 \u00C9mile\t31:30 \u20AC\n");
        QTest::newRow("UTF-8, two to four bytes")
            << QByteArray("\xC3\x89mile \xE2\x82\xAC \xF0\x9F\x8F\x83") << true << false
            << QString::fromUtf16(u"0 \u00C9mile \u20AC \U0001F3C3\n");
        QTest::newRow("form feeds") << QByteArray("\f\xC3\x89 \f") << true << true
                                    << "0 " + app::ReportView::pageBreakReading() + "\u00C9 " +
                                           app::ReportView::pageBreakReading() + "\n";
    }
    void viewCountsWhatAReaderReads() {
        QFETCH(QByteArray, line);
        QFETCH(bool, utf8);
        QFETCH(bool, finalBreak);
        QFETCH(QString, firstRead);
        std::string text;
        for (int i = 0; i < 150; ++i) {
            text += std::to_string(i) + ' ' + line.toStdString() + (i % 7 == 3 ? "" : "\r\n");
        }
        if (!finalBreak) {
            text.resize(text.size() - 2);
        }
        report::LineList lines(text, utf8 ? report::Encoding::Utf8 : report::Encoding::Windows1252);
        app::ReportView view;
        view.setLines(&lines);
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&view);
        QAccessibleTextInterface* reader = face->textInterface();
        int start = -1;
        int end = -1;
        QCOMPARE(reader->textAtOffset(0, QAccessible::LineBoundary, &start, &end), firstRead);
        QCOMPARE(end, firstRead.toUcs4().size());

        using Position = app::ReportView::Position;
        const auto readBefore = [&](Position p) {
            return static_cast<std::size_t>(view.characters({}, p).toUcs4().size());
        };
        std::size_t places = 0;
        for (std::size_t row = 0; row < view.rowCount(); ++row) {
            for (Position p{row, 0};; p = view.nextChar(p)) {
                const std::size_t offset = view.characterOffset(p);
                QCOMPARE(offset, readBefore(p));
                QCOMPARE(view.positionOfCharacter(offset), p);
                ++places;
                const Position next = view.nextChar(p);
                if (next.line != row || next == p) {
                    break;
                }
                // Inside a page break's words: the place before it.
                for (std::size_t inside = offset + 1; inside < view.characterOffset(next);
                     ++inside) {
                    QCOMPARE(view.positionOfCharacter(inside), p);
                }
            }
        }
        QVERIFY(places > 150 * 5);
        const Position last{view.rowCount() - 1, std::string::npos};
        QCOMPARE(view.characterCount(), readBefore(last));
        QCOMPARE(reader->characterCount(), int(view.characterCount()));
    }

    // A page break's line reads as a page break, by line, by character and in full.
    void viewReadsAFormFeedAsAPageBreak() {
        const report::LineList lines("Results\r\n\f\r\n\fPage 2\r\n");
        app::ReportView view;
        view.setLines(&lines);
        QAccessibleTextInterface* reader =
            QAccessible::queryAccessibleInterface(&view)->textInterface();
        const QString pageBreak = app::ReportView::pageBreakReading();
        QVERIFY(pageBreak.startsWith(QStringLiteral("page break")));
        const int w = int(pageBreak.size());
        int start = -1;
        int end = -1;
        QCOMPARE(reader->textAtOffset(8, QAccessible::LineBoundary, &start, &end),
                 pageBreak + "\n");
        QCOMPARE(std::pair(start, end), std::pair(8, 9 + w));
        QCOMPARE(reader->textAtOffset(8 + 3, QAccessible::CharBoundary, &start, &end), pageBreak);
        QCOMPARE(std::pair(start, end), std::pair(8, 8 + w));
        QCOMPARE(reader->textAfterOffset(8, QAccessible::LineBoundary, &start, &end),
                 pageBreak + "Page 2\n");
        QCOMPARE(reader->textAtOffset(9 + 2 * w, QAccessible::WordBoundary, &start, &end).trimmed(),
                 QStringLiteral("Page"));
        QCOMPARE(reader->characterCount(), 8 + (w + 1) + (w + 7) + 0);
        reader->setCursorPosition(9 + w + 2);
        QCOMPARE(view.caret(), (app::ReportView::Position{2, 0}));
        // What the clipboard takes is the text itself.
        selectLines(&view, 1, 1);
        QCOMPARE(view.selectedText(), QStringLiteral("\f\n"));
    }

    // Removing copies of a heading tells a reader what went, each copy at its place in
    // the text the ones before it left, so that its copy of the text shrinks as the
    // text did; the caret goes to the line that followed the first copy.
    void viewTellsAReaderWhatWasRemoved_data() {
        QTest::addColumn<bool>("utf8");
        QTest::addColumn<int>("caretLine"); // where the caret stood before
        QTest::newRow("Windows-1252, caret above") << false << 2;
        QTest::newRow("UTF-8, caret below") << true << 60;
    }
    void viewTellsAReaderWhatWasRemoved() {
        QFETCH(bool, utf8);
        QFETCH(int, caretLine);
        const std::string runner = utf8 ? "\xC3\x89mile" : "\xC9mile";
        std::string text;
        for (int page = 0; page < 4; ++page) {
            text += "\fRESULTS\r\nPlace Name\r\n";
            for (int row = 0; row < 15; ++row) {
                text += std::to_string(page * 15 + row) + ' ' + runner + "\r\n";
            }
        }
        report::LineList lines(text, utf8 ? report::Encoding::Utf8 : report::Encoding::Windows1252);
        app::ReportView view;
        QVERIFY(shown(view, lines));
        view.setSelection({std::size_t(caretLine), 1}, {std::size_t(caretLine), 1});
        QAccessibleTextInterface* reader =
            QAccessible::queryAccessibleInterface(&view)->textInterface();
        QString readCopy = reader->text(0, reader->characterCount());

        AccessibleEvents events;
        const report::LineList header("\fRESULTS\r\nPlace Name\r\n");
        const report::Removed taken =
            report::RemoveKeeping(lines, report::FindCopies(lines, header, report::Runs::Once));
        QCOMPARE(taken.pieces.size(), std::size_t(3));
        view.linesRemoved(taken);

        const std::vector<SentEvent> removed = events.of(QAccessible::TextRemoved);
        QCOMPARE(removed.size(), std::size_t(3));
        for (const SentEvent& e : removed) {
            QCOMPARE(e.object.data(), &view);
            QCOMPARE(readCopy.mid(e.position, e.text.size()), e.text);
            readCopy.remove(e.position, e.text.size());
        }
        QCOMPARE(readCopy, reader->text(0, reader->characterCount()));
        QCOMPARE(removed.front().text,
                 app::ReportView::pageBreakReading() + QStringLiteral("RESULTS\nPlace Name\n"));

        QCOMPARE(view.caret(), (app::ReportView::Position{17, 0}));
        QVERIFY(!view.hasSelection());
        const std::vector<SentEvent> moved = events.of(QAccessible::TextCaretMoved);
        QVERIFY(!moved.empty());
        QCOMPARE(moved.back().position, reader->cursorPosition());
        QVERIFY(events.sent().back().type != QAccessible::TextRemoved); // the caret after
    }

    // A screen reader reads the view through Qt's accessible text interface: the text
    // by lines and words, the caret's place and the selection, counted in characters
    // with one for each break; it can move the caret and select too.
    void viewTellsAScreenReader() {
        const report::LineList lines("Place Name\r\n\xC9mile  31:30\r\nlast");
        app::ReportView view;
        QVERIFY(shown(view, lines));
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&view);
        QVERIFY(face);
        QAccessibleTextInterface* text = face->textInterface();
        QVERIFY(text);
        QCOMPARE(face->role(), QAccessible::EditableText);
        QVERIFY(face->state().readOnly);
        QVERIFY(face->state().multiLine);

        const QString all = QString::fromUtf16(u"Place Name\n\u00C9mile  31:30\nlast");
        QCOMPARE(text->characterCount(), all.size());
        QCOMPARE(text->text(0, all.size()), all);
        QCOMPARE(text->text(6, 13), QStringLiteral("Name\n\u00C9m"));

        int start = -1;
        int end = -1;
        QCOMPARE(text->textAtOffset(13, QAccessible::LineBoundary, &start, &end),
                 QString::fromUtf16(u"\u00C9mile  31:30\n"));
        QCOMPARE(std::pair(start, end), std::pair(11, 24));
        QCOMPARE(text->textAtOffset(26, QAccessible::LineBoundary, &start, &end),
                 QStringLiteral("last"));
        QCOMPARE(std::pair(start, end), std::pair(24, 28));
        QCOMPARE(text->textAfterOffset(3, QAccessible::LineBoundary, &start, &end),
                 QString::fromUtf16(u"\u00C9mile  31:30\n"));
        QCOMPARE(text->textBeforeOffset(26, QAccessible::LineBoundary, &start, &end),
                 QString::fromUtf16(u"\u00C9mile  31:30\n"));
        QCOMPARE(text->textAtOffset(13, QAccessible::WordBoundary, &start, &end).trimmed(),
                 QString::fromUtf16(u"\u00C9mile"));
        QCOMPARE(start, 11);

        view.setSelection({1, 2}, {2, 1});
        QCOMPARE(text->cursorPosition(), 25);
        QCOMPARE(text->selectionCount(), 1);
        text->selection(0, &start, &end);
        QCOMPARE(std::pair(start, end), std::pair(13, 25));

        text->setSelection(0, 6, 10);
        QCOMPARE(view.selectedBytes(), std::string("Name"));
        text->setCursorPosition(12);
        QCOMPARE(view.caret(), (app::ReportView::Position{1, 1}));
        QCOMPARE(text->selectionCount(), 0);

        for (const int offset : {0, 5, 12, 26}) {
            QCOMPARE(text->offsetAtPoint(text->characterRect(offset).center()), offset);
        }
    }
};

QTEST_MAIN(ReportViewTest)
#include "ReportViewTest.moc"
