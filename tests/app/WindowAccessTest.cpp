// The window as a screen reader and a keyboard user meet it, on the offscreen platform
// with Qt's accessibility switched on: where the focus is after each command, what the
// reader is told, and how the keys move between the areas and the commands.

#include "app/CommandBar.h"
#include "app/MainWindow.h"
#include "app/ReportView.h"
#include "app/StatusPanels.h"

#include "AccessibleEvents.h"
#include "ViewSupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <deque>
#include <memory>
#include <optional>
#include <string>

namespace {

using WindowBase = MainWindow;

// The window with its dialogs answered from a queue and its boxes counted.
class Window : public WindowBase {
  public:
    std::deque<std::optional<QString>> answers; // nullopt: the user cancels
    int boxes = 0;

    app::ReportView* report() const { return findChild<app::ReportView*>(); }
    QPlainTextEdit* header() const { return findChild<QPlainTextEdit*>(); }
    app::CommandBar* bar() const { return findChild<app::CommandBar*>(); }
    QLabel* hint() const { return findChild<app::HintPanel*>(); }
    QAction* command(const QString& caption) const {
        for (QAction* action : bar()->actions()) {
            if (action->text() == caption) {
                return action;
            }
        }
        return nullptr;
    }

  protected:
    std::optional<QString> execFileDialog(QFileDialog&) override {
        if (answers.empty()) {
            return std::nullopt;
        }
        std::optional<QString> answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void showError(const QString&) override { ++boxes; }
    void showInformation(const QString&) override { ++boxes; }
};

// A report of four pages under one heading: lines 0 and 1 head each page of 20 rows.
std::string fourPages() {
    std::string text;
    for (int page = 0; page < 4; ++page) {
        text += "\fHARBOR LIGHTS 10K\r\nPlace Name         Time\r\n";
        for (int row = 0; row < 20; ++row) {
            text += std::to_string(page * 20 + row + 1) + " Runner 31:30\r\n";
        }
    }
    return text;
}

// The four pages as a report file in `folder`; its path.
QString writeFourPages(const QTemporaryDir& folder, const QString& name) {
    const QString path = folder.filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) {
        const std::string bytes = fourPages();
        f.write(bytes.data(), qint64(bytes.size()));
    }
    return path;
}

bool shownActive(Window& w) {
    w.show();
    w.activateWindow();
    return QTest::qWaitForWindowActive(&w);
}

} // namespace

class WindowAccessTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        // What the window remembers stays in the test's own folder.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir_->path());
    }

    // Each command, by its Alt key, leaves the keys and the screen reader on the report
    // view, wherever they were before: Qt's bar names its item as focused and would
    // leave the reader there.
    void commandsGiveTheFocusBackToTheReport_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("fromHeader");
        QTest::newRow("Mark Headers") << int(Qt::Key_M) << false;
        QTest::newRow("Delete Headers") << int(Qt::Key_D) << false;
        QTest::newRow("Delete Headers, typed in the header area") << int(Qt::Key_D) << true;
        QTest::newRow("Open, cancelled") << int(Qt::Key_O) << false;
        QTest::newRow("Save As, cancelled") << int(Qt::Key_A) << true;
    }
    void commandsGiveTheFocusBackToTheReport() {
        QFETCH(int, key);
        QFETCH(bool, fromHeader);
        Window w;
        QVERIFY(shownActive(w));
        if (key == Qt::Key_A) {
            // Save As needs a report in hand.
            w.answers = {writeFourPages(*dir_, QStringLiteral("focus.rpt"))};
            w.command(QStringLiteral("&Open"))->trigger();
            QVERIFY(w.command(QStringLiteral("Save &As"))->isEnabled());
        }
        QWidget* start = fromHeader ? static_cast<QWidget*>(w.header()) : w.report();
        start->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), start);
        AccessibleEvents events;
        QTest::keyClick(start, Qt::Key(key), Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.report()));
        QCOMPARE(events.lastFocus(), static_cast<QObject*>(w.report()));
        QVERIFY(QAccessible::queryAccessibleInterface(w.report())->state().focused);
        // The window is named active again, for a reader that lost it as a dialog closed.
        bool activeAgain = false;
        for (const SentEvent& e : events.of(QAccessible::StateChanged)) {
            activeAgain = activeAgain || (e.object == &w && e.active);
        }
        QVERIFY(activeAgain);
        // The caret keys still reach it.
        QTest::keyClick(w.report(), Qt::Key_Down);
        QCOMPARE(w.report()->caret().line, std::size_t(1));
    }

    // Each hint the status line shows is announced as it comes, the same hint again
    // too: panel 1 is a notification, named by its hint, shown anew.
    void statusHintsAreAnnounced() {
        Window w;
        QVERIFY(shownActive(w));
        QAccessibleInterface* hint = QAccessible::queryAccessibleInterface(w.hint());
        QCOMPARE(hint->role(), QAccessible::Notification);
        QCOMPARE(hint->text(QAccessible::Name), QStringLiteral("Open A Talvora report file"));
        AccessibleEvents events;
        const auto announced = [&] {
            QStringList said;
            for (const SentEvent& e : events.of(QAccessible::ObjectShow)) {
                if (e.object == w.hint()) {
                    said << QAccessible::queryAccessibleInterface(w.hint())->text(
                        QAccessible::Name);
                }
            }
            return said;
        };
        selectLines(w.report(), 0, 0);
        w.command(QStringLiteral("&Mark Headers"))->trigger();
        QCOMPARE(announced(), QStringList{QStringLiteral("If OK [Delete Headers] or re-select")});
        w.command(QStringLiteral("&Mark Headers"))->trigger();
        QCOMPARE(announced().size(), 2);
        QCOMPARE(w.hint()->text(), QStringLiteral("If OK [Delete Headers] or re-select"));
    }

    // Tab and Shift+Tab go between the report and the header area, and only there.
    void tabGoesBetweenTheTwoAreas() {
        Window w;
        QVERIFY(shownActive(w));
        w.report()->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.report()));
        const QList<QWidget*> expected{w.header(), w.report(), w.header(), w.report()};
        QList<QWidget*> reached;
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            reached << QApplication::focusWidget();
        }
        QCOMPARE(reached, expected);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.header()));
        // Tab in the header area moves on; it types no tab into the heading.
        QVERIFY(!w.header()->toPlainText().contains(u'\t'));
    }

    // Delete Headers tells the reader what it took from the report and where, and puts
    // the caret on the line after the first copy; the window is named by its file.
    void deleteHeadersTellsTheReader() {
        const QString path = writeFourPages(*dir_, QStringLiteral("harbor.rpt"));
        Window w;
        QVERIFY(shownActive(w));
        w.answers.push_back(path);
        QTest::keyClick(w.report(), Qt::Key_O, Qt::AltModifier);
        QVERIFY(QAccessible::queryAccessibleInterface(&w)
                    ->text(QAccessible::Name)
                    .startsWith(QStringLiteral("harbor.rpt")));
        QCOMPARE(w.windowTitle(),
                 QStringLiteral("harbor.rpt - Create HTML for the Talvora report."));
        selectLines(w.report(), 22, 23);
        QTest::keyClick(w.report(), Qt::Key_M, Qt::AltModifier);
        w.report()->setSelection({30, 3}, {30, 3});

        QAccessibleTextInterface* reader =
            QAccessible::queryAccessibleInterface(w.report())->textInterface();
        QString readCopy = reader->text(0, reader->characterCount());
        AccessibleEvents events;
        QTest::keyClick(w.report(), Qt::Key_D, Qt::AltModifier);
        const std::vector<SentEvent> removed = events.of(QAccessible::TextRemoved);
        QCOMPARE(removed.size(), std::size_t(3));
        for (const SentEvent& e : removed) {
            QCOMPARE(readCopy.mid(e.position, e.text.size()), e.text);
            readCopy.remove(e.position, e.text.size());
        }
        QCOMPARE(readCopy, reader->text(0, reader->characterCount()));
        QCOMPARE(w.report()->caret(), (app::ReportView::Position{22, 0}));
        QCOMPARE(w.report()->characters({22, 0}, {23, 0}), QStringLiteral("21 Runner 31:30\n"));
    }

    // Each command is described by its tooltip, and named by its caption.
    void commandsAreDescribed() {
        Window w;
        QVERIFY(shownActive(w));
        QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(w.bar());
        QCOMPARE(bar->childCount(), int(w.bar()->actions().size()));
        for (int i = 0; i < bar->childCount(); ++i) {
            const QAction* action = w.bar()->actions().at(i);
            QAccessibleInterface* item = bar->child(i);
            QVERIFY(item);
            QCOMPARE(item->role(), QAccessible::MenuItem);
            QCOMPARE(item->text(QAccessible::Name), QString(action->text()).remove(u'&'));
            QVERIFY(!action->toolTip().isEmpty());
            QCOMPARE(item->text(QAccessible::Description), action->toolTip());
            QCOMPARE(bar->indexOfChild(item), i);
        }
    }

    // F10 takes the keyboard to the commands, the arrows move along them with the item
    // highlighted for the eye and focused for the reader, Escape hands the keys back.
    void f10ReachesTheCommands() {
        Window w;
        QVERIFY(shownActive(w));
        // With a report in hand, so that Save As, the second command, is on.
        w.answers = {writeFourPages(*dir_, QStringLiteral("f10.rpt"))};
        w.command(QStringLiteral("&Open"))->trigger();
        w.report()->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.report()));
        const QImage plain = w.bar()->grab().toImage();
        AccessibleEvents events;
        QTest::keyClick(w.report(), Qt::Key_F10);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.bar()));
        QCOMPARE(w.bar()->activeAction(), w.bar()->actions().at(0));
        QTest::keyClick(w.bar(), Qt::Key_Right);
        QAction* second = w.bar()->actions().at(1);
        QCOMPARE(w.bar()->activeAction(), second);
        QVERIFY(QAccessible::queryAccessibleInterface(second)->state().focused);

        const QRect item = w.bar()->actionGeometry(second);
        const QImage lit = w.bar()->grab().toImage();
        QVERIFY(lit.copy(item) != plain.copy(item));

        QTest::keyClick(w.bar(), Qt::Key_Escape);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.report()));
    }

  private:
    std::unique_ptr<QTemporaryDir> dir_;
};

QTEST_MAIN(WindowAccessTest)
#include "WindowAccessTest.moc"
