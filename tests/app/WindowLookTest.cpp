// How the window looks: the designed places and sizes, how the areas and the status
// panels follow the window, captions that read on their background, a report's
// characters in columns.

#include "WindowSupport.h"

#include "app/Icons.h"
#include "app/MenuBarStyle.h"
#include "app/ReportView.h"

#include <QDir>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <string>

class WindowLookTest : public WindowSuite {
    Q_OBJECT

  private slots:
    // The designed places and sizes, one font for both areas.
    void layout() {
        Window w;
        QCOMPARE(w.headerArea()->geometry(), QRect(8, 0, 705, 185));
        QCOMPARE(w.reportView()->geometry(), QRect(8, 192, 705, 273));
        QCOMPARE(w.reportView()->font(), w.headerArea()->font());
        QCOMPARE(w.reportView()->tabStopDistance(), w.headerArea()->tabStopDistance());
        QCOMPARE(w.reportView()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(w.reportView()->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    }

    // At the window's own size the areas have their designed places; enlarged, the
    // header area keeps its height, the report view takes the rest, and a line wider
    // than an area brings its horizontal scroll bar, which reaches the line's end.
    void areasFollowTheWindow() {
        std::string wide(300, 'x');
        wide += "END\r\n";
        Window w;
        w.answers = {writeReport("wide.rpt", makeReport(1, 5) + wide)};
        w.trigger("open");
        w.headerArea()->setPlainText(QString(200, u'h'));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // As designed, 8 pixels from the left and 7 from the right, in a window at least
        // 720 wide and wide enough for every command.
        QVERIFY(w.width() >= 720);
        QVERIFY(w.menuBar()->actionGeometry(w.menuBar()->actions().constLast()).right() <
                w.width());
        QCOMPARE(w.headerArea()->geometry(), QRect(8, 0, w.width() - 15, 185));
        QCOMPARE(w.reportView()->geometry(), QRect(8, 192, w.width() - 15, 273));
        for (QAbstractScrollArea* area :
             std::initializer_list<QAbstractScrollArea*>{w.headerArea(), w.reportView()}) {
            QVERIFY(area->horizontalScrollBar()->isVisible());
        }
        const int rows = w.reportView()->verticalScrollBar()->pageStep();

        w.resize(w.width() + 300, w.height() + 200);
        QTRY_COMPARE(w.reportView()->geometry(), QRect(8, 192, w.width() - 15, 473));
        QCOMPARE(w.headerArea()->geometry(), QRect(8, 0, w.width() - 15, 185));
        QVERIFY(w.reportView()->verticalScrollBar()->pageStep() > rows);

        app::ReportView& view = *w.reportView();
        QScrollBar* across = view.horizontalScrollBar();
        across->setValue(across->maximum());
        const std::size_t last = 8;
        const QRect end = view.characterRect({last, wide.size() - 3});
        QVERIFY(view.viewport()->rect().contains(end));
        QCOMPARE(view.positionAt(end.center()).column, wide.size() - 3);
    }

    // The hint is never cut, whatever the window's width: its panel is as wide as its
    // text, or the text wraps within it; the path gives way first, shortened in its
    // middle with the whole path in its tooltip. The two never overlap.
    void statusPanelsShowTheWholeHint() {
        QDir(dir_.path()).mkpath(QStringLiteral("a/rather/long/folder/of/race/reports/2026"));
        const QString input = writeReport(
            QStringLiteral("a/rather/long/folder/of/race/reports/2026/week12.rpt"), pagedReport(3));
        Window w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.answers = {input};
        w.trigger("open");
        w.trigger("findHeaders");
        const auto panels = w.statusBar()->findChildren<QLabel*>();
        QCOMPARE(panels.size(), 2);
        const QLabel* path = panels[0]->text() == input ? panels[0] : panels[1];
        const QLabel* hint = path == panels[0] ? panels[1] : panels[0];
        QCOMPARE(hint->text(),
                 QStringLiteral("Deleted the headings of 2 later pages - Save As, or Undo"));
        QCOMPARE(path->toolTip(), input);
        const QFontMetrics metrics = hint->fontMetrics();
        for (const int width : {1000, 720, 500, 300, 200}) {
            w.resize(width, w.height());
            QTRY_COMPARE(w.width(), width);
            QTRY_VERIFY(hint->x() >= path->geometry().right() + 1);
            const QRect room = hint->contentsRect().adjusted(hint->indent(), 0, -hint->indent(), 0);
            const QRect needed = metrics.boundingRect(QRect(0, 0, room.width(), 10000),
                                                      Qt::TextWordWrap, hint->text());
            QVERIFY2(needed.width() <= room.width() && needed.height() <= room.height(),
                     qPrintable(QStringLiteral("%1: %2x%3 in %4x%5")
                                    .arg(width)
                                    .arg(needed.width())
                                    .arg(needed.height())
                                    .arg(room.width())
                                    .arg(room.height())));
            QVERIFY(hint->geometry().right() < hint->parentWidget()->width());
            QVERIFY(hint->frameShape() != QFrame::NoFrame);
        }
    }

    // A hovered or pressed command's caption reads on the bar in a light and a dark
    // theme: its colour stands out from what the style draws behind it.
    void menuCaptionsReadOnTheirBackground_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("state");
        const int hovered = QStyle::State_Enabled | QStyle::State_Selected;
        for (const bool dark : {false, true}) {
            const char* theme = dark ? "dark" : "light";
            QTest::addRow("%s, resting", theme) << dark << int(QStyle::State_Enabled);
            QTest::addRow("%s, hovered", theme) << dark << hovered;
            QTest::addRow("%s, pressed", theme) << dark << (hovered | QStyle::State_Sunken);
        }
    }

    void menuCaptionsReadOnTheirBackground() {
        QFETCH(bool, dark);
        QFETCH(int, state);
        QPalette palette = std::unique_ptr<QStyle>(QStyleFactory::create(QStringLiteral("Fusion")))
                               ->standardPalette();
        if (dark) {
            for (const auto role : {QPalette::Window, QPalette::Button, QPalette::Base}) {
                palette.setColor(role, QColor(0x35, 0x35, 0x35));
            }
            for (const auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
                palette.setColor(role, QColor(0xee, 0xee, 0xee));
            }
        }
        app::MenuBarStyle style(QStyleFactory::create(QStringLiteral("Fusion")));
        QStyleOptionMenuItem item;
        item.rect = QRect(0, 0, 120, 24);
        item.palette = palette;
        item.state = QStyle::State(state);
        item.text = QStringLiteral("MMMMMM");
        item.icon = app::menuIcon(app::Picture::Open);
        item.fontMetrics = QFontMetrics(QApplication::font());
        item.menuItemType = QStyleOptionMenuItem::Normal;
        QImage image(item.rect.size(), QImage::Format_ARGB32);
        image.fill(palette.color(QPalette::Window));
        {
            QPainter painter(&image);
            style.drawControl(QStyle::CE_MenuBarItem, &item, &painter, nullptr);
        }
        // The caption's left half lies right of the picture; its most distinct pixel
        // is the caption's own colour.
        const QColor behind = image.pixelColor(item.rect.center().x(), 2);
        qreal best = 1;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = image.width() / 2 - 10; x < image.width() / 2 + 10; ++x) {
                best = std::max(best, app::MenuBarStyle::contrast(image.pixelColor(x, y), behind));
            }
        }
        // 3:1, what large text needs; a white caption on a light bar is about 1.1:1.
        QVERIFY2(best >= 3, qPrintable(QString::number(best)));
    }

    // One character, one column: a place in a UTF-8 line is a character's first byte,
    // and the keyboard and the mouse move over whole characters.
    void utf8ReportOneCharacterOneColumn() {
        const std::string zu = "Z\xC3\xBCrich \xE2\x82\xAC"
                               "5";
        const report::LineList lines(zu + "\r\nZurich E5\r\n\xF0\x9D\x84\x9Ex\r\n",
                                     report::Encoding::Utf8);
        app::ReportView view;
        view.resize(400, 300);
        view.setFont(Window().reportView()->font());
        view.setLines(&lines);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        view.setSelection({0, 0}, {0, 0});
        for (int k = 0; k < 3; ++k) {
            QTest::keySequence(&view, QKeySequence(QKeySequence::SelectNextChar));
        }
        QCOMPARE(view.selectedBytes(), std::string("Z\xC3\xBCr"));
        QCOMPARE(view.selectedText(), QString::fromUtf8("Z\xC3\xBCr"));
        QTest::keySequence(&view, QKeySequence(QKeySequence::SelectPreviousChar));
        QTest::keySequence(&view, QKeySequence(QKeySequence::SelectPreviousChar));
        QCOMPARE(view.selectedBytes(), std::string("Z"));
        view.setSelection({0, 0}, {0, 0});
        QTest::keySequence(&view, QKeySequence(QKeySequence::SelectNextWord));
        QCOMPARE(view.selectedBytes(), std::string("Z\xC3\xBCrich "));
        view.setSelection({2, 0}, {2, 0});
        QTest::keySequence(&view, QKeySequence(QKeySequence::SelectNextChar));
        QCOMPARE(view.selectedBytes(), std::string("\xF0\x9D\x84\x9E"));
        // A place set inside a character goes back to where the character starts.
        view.setSelection({0, 0}, {0, 2});
        QCOMPARE(view.selectedBytes(), std::string("Z"));

        // Each character of "Z\u00FCrich \u20AC5" stands above its fellow in "Zurich E5".
        const qreal advance = QFontMetricsF(view.font()).horizontalAdvance(u'x');
        const int h = view.rowHeight();
        for (int k = 0; k <= 9; ++k) {
            const int x = app::ReportView::kMargin + static_cast<int>((k + 0.3) * advance);
            QCOMPARE(view.positionAt(QPoint(x, app::ReportView::kMargin + h / 2)).column,
                     QString::fromUtf16(u"Z\u00FCrich \u20AC5").left(k).toUtf8().size());
            QCOMPARE(view.positionAt(QPoint(x, app::ReportView::kMargin + h + h / 2)).column,
                     std::size_t(k));
        }
    }
};

QTEST_MAIN(WindowLookTest)
#include "WindowLookTest.moc"
