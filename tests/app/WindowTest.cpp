// Drives the real commands of the window on the offscreen platform, as the user runs
// them: the workflow, its faults, the keys. The two file dialogs and the error box are
// replaced through their seams. How the window looks is WindowLookTest's; the report
// view on its own is ReportViewTest's.

#include "WindowSupport.h"

#include "app/ErrorText.h"
#include "app/ReportView.h"
#include "app/ViewText.h"

#include "ViewSupport.h"
#include "support/FileSizeLimit.h"

#include "report/Cp1252.h"
#include "report/LineList.h"
#include "report/Page.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QClipboard>
#include <QCompleter>
#include <QDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest>

#include <optional>
#include <random>
#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif
#include <string>
#include <vector>

class WindowTest : public WindowSuite {
    Q_OBJECT

  private slots:
    void startUp() {
        Window w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Create HTML for the Talvora report."));
        QCOMPARE(w.statusText(0), QString());
        QCOMPARE(w.statusText(1), QStringLiteral(" Open A Talvora report file"));
        QVERIFY(w.reportFileName().isEmpty());
        QCOMPARE(report::LineList(w.headerText()).count(), 14u);
        // The instructions begin with Find Headers, then the marking by hand.
        const std::string intro = w.reportText();
        QVERIFY(intro.starts_with("Open a file and it will appear in this window.\r\n"));
        QVERIFY(intro.find("(Find Headers)") < intro.find("(Mark Headers)"));
        QVERIFY(intro.find("(Mark Headers)") < intro.find("(Delete Headers)"));

        QStringList captions;
        for (QAction* a : w.menuBar()->actions()) {
            QVERIFY(!a->menu());
            QVERIFY(!a->icon().isNull());
            captions << a->text();
        }
        QCOMPARE(captions,
                 (QStringList{"&Open", "Save &As", "E&xit", "&Mark Headers", "&Delete Headers",
                              "&Find Headers", "&Undo", "&Show Page"}));
        // "Quorl" and "hear" are the program's own texts, misspelt as users know them.
        QCOMPARE(w.action("exit")->toolTip(), QStringLiteral("Exit Quorl (Ctrl+Q)"));
        QCOMPARE(w.reportView()->toolTip(),
                 QStringLiteral("The Input File ( mark the header hear )."));

        QCOMPARE(w.openDialog()->nameFilters(), (QStringList{"Talvora (*.rpt)", "All files (*)"}));
        QCOMPARE(w.saveDialog()->nameFilters(),
                 (QStringList{"HTML Output (*.html)", "HTML page for phones (*.html)",
                              "All files (*)"}));
        QCOMPARE(w.saveDialog()->selectedNameFilter(), QStringLiteral("HTML Output (*.html)"));
        QCOMPARE(w.saveDialog()->defaultSuffix(), QStringLiteral("html"));
        QVERIFY(!w.saveDialog()->testOption(QFileDialog::DontConfirmOverwrite));

        QVERIFY(!w.headerArea()->isReadOnly());
        QVERIFY(w.headerArea()->focusPolicy() & Qt::TabFocus);
        QVERIFY(w.reportView()->focusPolicy() & Qt::TabFocus);

        // Read only: typing, deleting and pasting over a selection change nothing.
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const std::string shown = w.reportText();
        QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
        selectLines(w.reportView(), 0, 2);
        for (const char* keys : {"X", "Backspace", "Del", "Return", "Ctrl+V", "Ctrl+X"}) {
            QTest::keySequence(w.reportView(), QKeySequence(QString::fromLatin1(keys)));
        }
        QCOMPARE(w.reportText(), shown);
        QCOMPARE(w.reportView()->selectedBytes(), shown.substr(0, shown.find("  - Click (Find")));
    }

    // Each command's status texts after the steps before it; "%input" stands for the
    // report's path and "%page" for the saved page's.
    void statusTexts_data() {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("panel0");
        QTest::addColumn<QString>("panel1");
        QTest::newRow("open") << "open"
                              << "%input"
                              << "Mark headers or Save As";
        QTest::newRow("mark") << "open mark"
                              << "%input"
                              << "If OK [Delete Headers] or re-select";
        QTest::newRow("delete") << "open mark delete"
                                << "%input"
                                << "Mark additional Headers or Save As";
        QTest::newRow("delete, header area empty") << "open delete"
                                                   << "%input"
                                                   << "Headers must be Marked to Delete";
        QTest::newRow("delete, nothing found")
            << "open mark delete delete"
            << "%input"
            << "No copy of the marked headers found below line 14 - re-select";
        QTest::newRow("delete, page 1's heading marked")
            << "open markFirst delete"
            << "%input"
            << "No copy of the marked headers found below line 14 - re-select";
        QTest::newRow("save") << "open save"
                              << "%page"
                              << "HTML saved - Show Page to view it, Open a new file or Exit.";
    }

    void statusTexts() {
        QFETCH(QString, steps);
        QFETCH(QString, panel0);
        QFETCH(QString, panel1);
        const QString input = writeReport("status.rpt", makeReport(3, 20));
        const QString page = path("status-page.html");
        Window w;
        for (const QString& step : steps.split(u' ')) {
            if (step == "open") {
                w.answers.push_back(input);
                w.trigger("open");
            } else if (step == "mark") {
                selectLines(w.reportView(), 23, 25);
                w.trigger("markHeaders");
            } else if (step == "markFirst") {
                // The first page's heading with its first row: found on no later page.
                selectLines(w.reportView(), 0, 3);
                w.trigger("markHeaders");
            } else if (step == "delete") {
                w.trigger("deleteHeaders");
            } else if (step == "save") {
                w.answers.push_back(page);
                w.trigger("saveAs");
            }
        }
        QVERIFY(w.errors.isEmpty());
        panel0.replace("%input", input).replace("%page", page);
        QCOMPARE(w.statusText(0), panel0);
        QCOMPARE(w.statusText(1), panel1);
    }

    // Open, mark the second page's heading, delete, save: the page is what the core
    // alone writes, and the window is ready for the next report.
    void wholeWorkflowWritesTheCorePage() {
        const std::string bytes = makeReport(4, 20);
        const QString input = writeReport("week12.rpt", bytes);
        Window w;
        w.answers = {input};
        w.trigger("open");
        QCOMPARE(w.reportFileName(), input);
        QCOMPARE(w.headerText(), std::string()); // the view held lines: header cleared
        QCOMPARE(w.reportText(), bytes);

        selectLines(w.reportView(), 23, 25);
        w.trigger("markHeaders");
        QCOMPARE(w.headerText(), kHeading);
        w.trigger("deleteHeaders");
        QCOMPARE(report::LineList(w.reportText()).count(), 4u * 23 - 9);

        w.answers = {path("week12.html")};
        w.trigger("saveAs");
        QVERIFY(w.errors.isEmpty());
        QCOMPARE(readBytes(path("week12.html")), corePage(bytes, kHeading, 1));
        QCOMPARE(w.reportText(), std::string());
        QCOMPARE(w.headerText(), std::string());
        QCOMPARE(w.reportFileName(), input);
    }

    void cancelChangesNothing_data() {
        QTest::addColumn<bool>("save");
        QTest::newRow("open dialog") << false;
        QTest::newRow("save dialog") << true;
    }

    void cancelChangesNothing() {
        QFETCH(bool, save);
        Window w;
        w.answers = {writeReport("cancel.rpt", makeReport(2, 20))};
        w.trigger("open");
        selectLines(w.reportView(), 0, 2);
        w.trigger("markHeaders");
        const Snapshot before(w);
        w.answers = {std::nullopt};
        w.trigger(save ? "saveAs" : "open");
        QVERIFY(Snapshot(w) == before);
        QVERIFY(w.errors.isEmpty());
    }

    // After a save the view is empty: a heading typed into the header area then
    // survives the next Open and is the one Delete Headers removes.
    void openIntoAnEmptyViewKeepsTheHeaderArea() {
        const std::string bytes = makeReport(3, 20);
        Window w;
        w.answers = {writeReport("first.rpt", "x\r\n"), path("first.html")};
        w.trigger("open");
        w.trigger("saveAs");
        QCOMPARE(w.reportText(), std::string());
        w.headerArea()->setPlainText(app::toViewText(kHeading));

        w.answers = {writeReport("second.rpt", bytes)};
        w.trigger("open");
        QCOMPARE(w.headerText(), kHeading);
        w.trigger("deleteHeaders");
        QCOMPARE(w.reportText().size(), bytes.size() - 2 * kHeading.size());
    }

    // The view drops exactly the lines the core drops, also where equal lines stand
    // side by side and where the copy is the report's last line.
    void deleteHeadersShowsWhatTheCoreLeaves_data() {
        QTest::addColumn<QByteArray>("report");
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<int>("runs");
        const std::string page1 = makeReport(1, 11); // 14 lines
        const QByteArray h = QByteArray::fromStdString(kHeading);
        QTest::newRow("copies apart") << QByteArray::fromStdString(makeReport(4, 20)) << h << 1;
        QTest::newRow("adjacent copies, one run")
            << QByteArray::fromStdString(page1 + kHeading + kHeading + "row\r\n") << h << 1;
        QTest::newRow("adjacent copies, two runs")
            << QByteArray::fromStdString(page1 + kHeading + kHeading + "row\r\n") << h << 2;
        QTest::newRow("copy ends the report, no final break")
            << QByteArray::fromStdString(page1 + "row\r\n" +
                                         kHeading.substr(0, kHeading.size() - 2))
            << h << 1;
        QTest::newRow("copy ends the report with a break")
            << QByteArray::fromStdString(page1 + "row\r\n" + kHeading) << h << 1;
        QTest::newRow("one-line heading, three in a row")
            << QByteArray::fromStdString(page1 + "X\r\nX\r\nX\r\nrow") << QByteArray("X") << 1;
    }

    void deleteHeadersShowsWhatTheCoreLeaves() {
        QFETCH(QByteArray, report);
        QFETCH(QByteArray, header);
        QFETCH(int, runs);
        Window w;
        w.answers = {writeReport("delete.rpt", report.toStdString())};
        w.trigger("open");
        w.headerArea()->setPlainText(app::toViewText(header.toStdString()));
        report::LineList expected(report.toStdString());
        for (int i = 0; i < runs; ++i) {
            w.trigger("deleteHeaders");
            DeleteHeaders(expected, report::LineList(header.toStdString()));
        }
        QVERIFY(w.errors.isEmpty());
        QVERIFY(expected.count() < report::LineList(report.toStdString()).count());
        QCOMPARE(w.reportText(), expected.text());
    }

    void deleteHeadersRightAfterStartUpRemovesNothing() {
        Window w;
        const std::string before = w.reportText();
        w.trigger("deleteHeaders");
        QCOMPARE(w.reportText(), before);
        QCOMPARE(w.statusText(1),
                 QStringLiteral("No copy of the marked headers found below line 14 - re-select"));
    }

    // The proposal comes from the report in hand: its name with "html", in its folder.
    // Once saved, nothing is in hand and Save As is off until the next Open.
    void saveAsProposesThePageBesideTheReport() {
        QDir(dir_.path()).mkdir("race");
        const QString input = path("race/week12.rpt");
        writeBytes(input, makeReport(1, 5));
        const QString page = path("race/week12.html");
        Window w;
        w.answers = {input, page};
        w.trigger("open");
        w.trigger("saveAs");
        QVERIFY(w.errors.isEmpty());
        QCOMPARE(w.proposedFolder, QFileInfo(path("race")).absoluteFilePath());
        QCOMPARE(w.proposedFiles, QStringList{page});
        QCOMPARE(readBytes(page), corePage(makeReport(1, 5), "", 0));
        QCOMPARE(w.statusText(0), page);
        QVERIFY(!w.action("saveAs")->isEnabled());
    }

    // Save As with nothing in hand is off, and refused when reached all the same: before
    // any Open (the instructions are not a report), after a save, with a report that
    // holds no character. Its key opens no dialog and no page is written.
    void saveAsWithNothingInHandIsRefused_data() {
        QTest::addColumn<QString>("before");
        QTest::newRow("start-up") << "";
        QTest::newRow("after a save") << "open save";
        QTest::newRow("an empty report") << "openEmpty";
        QTest::newRow("a report of blank lines") << "openBlank";
        QTest::newRow("after a save, Find Headers and Undo") << "open save findHeaders undo";
    }
    void saveAsWithNothingInHandIsRefused() {
        QFETCH(QString, before);
        Window w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        for (const QString& step : before.split(u' ', Qt::SkipEmptyParts)) {
            if (step == "open") {
                w.answers = {writeReport("full.rpt", pagedReport(3))};
                w.trigger("open");
            } else if (step == "openEmpty") {
                w.answers = {writeReport("empty.rpt", "")};
                w.trigger("open");
            } else if (step == "openBlank") {
                w.answers = {writeReport("blank.rpt", "  \r\n\t\r\n\f\r\n")};
                w.trigger("open");
            } else if (step == "save") {
                w.answers = {path("first.html")};
                w.trigger("saveAs");
                QVERIFY(QFile::exists(path("first.html")));
            } else {
                w.trigger(step.toLatin1().constData());
            }
        }
        QVERIFY(w.errors.isEmpty());
        QVERIFY(!w.action("saveAs")->isEnabled());
        const int dialogs = w.dialogs;
        const QString page = path("nothing.html");
        w.answers = {page, page};
        w.reportView()->setFocus();
        QTest::keySequence(w.windowHandle(), QKeySequence(QStringLiteral("Ctrl+Shift+S")));
        QTest::keyClick(w.reportView(), Qt::Key_A, Qt::AltModifier);
        QVERIFY(QMetaObject::invokeMethod(&w, "saveAs"));
        QCOMPARE(w.dialogs, dialogs);
        QVERIFY(!QFile::exists(page));
        QCOMPARE(w.statusText(1), QStringLiteral("Nothing to save - Open a Talvora report file"));
    }

    // Whatever the order of the commands, by their keys, no page is ever written from an
    // empty report: every page written holds the report's rows, and Save As is on
    // exactly when a report with text is in hand.
    void noSequenceWritesAPageFromNothing() {
        const QString full = writeReport("week13.rpt", pagedReport(3));
        const QString empty = writeReport("empty.rpt", "");
        Window w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        std::mt19937 random(2026);
        bool inHand = false;
        int pages = 0;
        const QStringList keys{"Ctrl+O", "Ctrl+Shift+S", "Alt+M", "Alt+D", "Alt+F", "Ctrl+Z"};
        for (int step = 0; step < 300; ++step) {
            const QString key = keys[int(random() % keys.size())];
            const QString page = path(QStringLiteral("page%1.html").arg(step));
            const bool cancel = random() % 5 == 0;
            if (key == "Ctrl+O") {
                const bool isEmpty = random() % 3 == 0;
                w.answers = {cancel ? std::nullopt
                                    : std::optional<QString>(isEmpty ? empty : full)};
                inHand = cancel ? inHand : !isEmpty;
            } else if (key == "Ctrl+Shift+S") {
                w.answers = {cancel ? std::nullopt : std::optional<QString>(page)};
            } else if (key == "Alt+M") {
                selectLines(w.reportView(), 66, 68);
            }
            w.reportView()->setFocus();
            QTest::keySequence(w.windowHandle(), QKeySequence(key));
            if (random() % 4 == 0) {
                // Reached without its key, as a script or a stale event might.
                w.answers = {page};
                QVERIFY(QMetaObject::invokeMethod(&w, "saveAs"));
            }
            if (QFile::exists(page)) {
                const std::string written = readBytes(page);
                QVERIFY2(written.find("Runner Number 1\r\n") != std::string::npos,
                         qPrintable(QStringLiteral("step %1").arg(step)));
                inHand = false;
                ++pages;
            }
            QVERIFY2(w.action("saveAs")->isEnabled() == inHand,
                     qPrintable(QStringLiteral("step %1 %2").arg(step).arg(key)));
            w.answers.clear();
        }
        QVERIFY(w.errors.isEmpty());
        // The walk did save pages, and so reached Save As both with and without a report.
        QVERIFY(pages > 10);
    }

    void markHeadersWithoutSelectionPastesTheClipboard() {
        Window w;
        w.answers = {writeReport("nosel.rpt", makeReport(2, 20))};
        w.trigger("open");
        QGuiApplication::clipboard()->setText(QStringLiteral("held\nbefore"));
        w.trigger("markHeaders");
        QCOMPARE(w.headerText(), std::string("held\r\nbefore"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("held\nbefore"));
    }

    // A report that cannot be loaded costs nothing: not the report in hand, its marked
    // heading, the file name or the status line.
    void failedOpenLosesNothing_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing file") << "missing"
                                      << "Cannot open file %path: No such file or directory.";
        QTest::newRow("over capacity")
            << "large"
            << "%path: Text exceeds memo capacity: the limit is 4096 bytes.";
        QTest::newRow("a folder") << "folder"
                                  << "Cannot open file %path: Is a directory.";
        QTest::newRow("gone after choosing")
            << "vanishes"
            << "Cannot open file %path: No such file or directory.";
#ifdef Q_OS_UNIX
        // Neither may hold the window: a pipe waits for a writer that never comes, a
        // device like /dev/zero never ends.
        QTest::newRow("named pipe")
            << "pipe"
            << "Cannot open file %path: a named pipe: reading it waits for another program.";
        QTest::newRow("device") << "device"
                                << "Cannot open file %path: not a regular file: reading it "
                                   "may wait or never end.";
#endif
#ifdef Q_OS_LINUX
        // Opens as a regular file; reading where nothing is mapped fails.
        QTest::newRow("read fails") << "unreadable"
                                    << "Cannot read file %path: Input/output error.";
#endif
    }

    void failedOpenLosesNothing() {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        Window w;
        w.answers = {writeReport("good.rpt", makeReport(2, 20))};
        w.trigger("open");
        selectLines(w.reportView(), 23, 25);
        w.trigger("markHeaders");
        const Snapshot before(w);

        QString bad = path("no/such/report.rpt");
        if (kind == "large") {
            bad = writeReport("big.rpt", makeReport(30, 20));
        } else if (kind == "folder") {
            bad = dir_.path();
        } else if (kind == "vanishes") {
            bad = writeReport("gone.rpt", makeReport(2, 20));
            w.afterChoosing = [bad] { QFile::remove(bad); };
        } else if (kind == "pipe") {
            bad = path("pipe.rpt");
            QVERIFY(::mkfifo(QFile::encodeName(bad).constData(), 0600) == 0);
        } else if (kind == "device") {
            bad = QStringLiteral("/dev/zero");
        } else if (kind == "unreadable") {
            bad = QStringLiteral("/proc/self/mem");
        }
        w.setTextCapacity(4096);
        w.answers = {bad};
        w.trigger("open");
        QCOMPARE(w.errors, QStringList{message.replace("%path", bad)});
        QVERIFY(Snapshot(w) == before);
    }

    // A page that cannot be written leaves the window as it was, and the next Save As
    // frames the report once.
    void failedSaveAsKeepsTheReport() {
        const std::string bytes = makeReport(2, 20);
        Window w;
        w.answers = {writeReport("keep.rpt", bytes)};
        w.trigger("open");
        selectLines(w.reportView(), 23, 25);
        w.trigger("markHeaders");
        const Snapshot before(w);

        const QString unwritable = path("missing-folder/keep.html");
        w.answers = {unwritable};
        w.trigger("saveAs");
        QCOMPARE(w.errors,
                 QStringList{"Cannot create file " + unwritable + ": No such file or directory."});
        QVERIFY(Snapshot(w) == before);

        w.answers = {path("keep.html")};
        w.trigger("saveAs");
        QCOMPARE(readBytes(path("keep.html")), corePage(bytes, "", 0));
    }

    // Whatever stops a page from being written, the window, the old page and the report
    // stay as they were and no part-written file is left beside them.
    void saveFaultsLoseNothing_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing folder") << "missing"
                                        << "Cannot create file %page: No such file or directory.";
        QTest::newRow("a folder") << "folder"
                                  << "Cannot create file %page: Is a directory.";
        QTest::newRow("the report itself") << "report"
                                           << "The page cannot replace the report %page.";
        QTest::newRow("write stops short") << "short"
                                           << "%page: Stream write error: File too large.";
    }

    void saveFaultsLoseNothing() {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QTemporaryDir folder;
        const QString rpt = folder.filePath("week.rpt");
        const std::string bytes = makeReport(40, 50);
        writeBytes(rpt, bytes);
        const QString oldPage = folder.filePath("week.html");
        writeBytes(oldPage, "old page");
        Window w;
        w.answers = {rpt};
        w.trigger("open");
        const Snapshot before(w);

        QString page = oldPage;
        if (kind == "missing") {
            page = folder.filePath("none/week.html");
        } else if (kind == "folder") {
            QDir(folder.path()).mkdir("sub");
            page = folder.filePath("sub");
        } else if (kind == "report") {
            page = rpt;
        }
        w.answers = {page};
        {
            const FileSizeLimit limit(kind == "short" ? std::optional<rlim_t>(8192) : std::nullopt);
            w.trigger("saveAs");
        }

        QCOMPARE(w.errors, QStringList{QString(message).replace("%page", page)});
        QVERIFY(Snapshot(w) == before);
        QCOMPARE(readBytes(rpt), bytes);
        QCOMPARE(readBytes(oldPage), std::string("old page"));
        QStringList left = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(left, (QStringList{"week.html", "week.rpt"}));
    }

    // A report named on the command line or dropped on the window opens exactly as the
    // Open command opens it, failures included.
    void openWithAndDropGoThroughOpen_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("start-up argument") << "argument";
        QTest::newRow("drop") << "drop";
    }

    void openWithAndDropGoThroughOpen() {
        QFETCH(QString, how);
        const QString rpt = writeReport("with.rpt", makeReport(2, 20));
        auto open = [&how](Window& w, const QString& file) {
            if (how == "argument") {
                w.openReport(file);
                return;
            }
            QMimeData mime;
            mime.setUrls({QUrl::fromLocalFile(file)});
            QDragEnterEvent enter(QPoint(100, 300), Qt::CopyAction, &mime, Qt::LeftButton,
                                  Qt::NoModifier);
            QCoreApplication::sendEvent(&w, &enter);
            QVERIFY(enter.isAccepted());
            QDropEvent drop(QPointF(100, 300), Qt::CopyAction, &mime, Qt::LeftButton,
                            Qt::NoModifier);
            QCoreApplication::sendEvent(&w, &drop);
        };
        Window byOpen;
        byOpen.answers = {rpt};
        byOpen.trigger("open");
        Window other;
        open(other, rpt);
        QVERIFY(Snapshot(other) == Snapshot(byOpen));
        QCOMPARE(other.reportFileName(), rpt);

        const Snapshot before(other);
        const QString missing = path("none.rpt");
        open(other, missing);
        QCOMPARE(other.errors,
                 QStringList{"Cannot open file " + missing + ": No such file or directory."});
        QVERIFY(Snapshot(other) == before);
    }

    // Only one local file is a report to open; text, links and several files are not.
    void otherDropsAreIgnored() {
        Window w;
        const Snapshot before(w);
        QMimeData text;
        text.setText(QStringLiteral("RESULTS"));
        QMimeData two;
        two.setUrls({QUrl::fromLocalFile(path("a.rpt")), QUrl::fromLocalFile(path("b.rpt"))});
        QMimeData web;
        web.setUrls({QUrl(QStringLiteral("https://example.org/week12.rpt"))});
        QMimeData folder;
        folder.setUrls({QUrl::fromLocalFile(dir_.path())});
        for (QMimeData* mime : {&text, &two, &web, &folder}) {
            QDragEnterEvent enter(QPoint(100, 300), Qt::CopyAction, mime, Qt::LeftButton,
                                  Qt::NoModifier);
            QCoreApplication::sendEvent(&w, &enter);
            QVERIFY(!enter.isAccepted());
            QDropEvent drop(QPointF(100, 300), Qt::CopyAction, mime, Qt::LeftButton,
                            Qt::NoModifier);
            QCoreApplication::sendEvent(&w, &drop);
        }
        QVERIFY(w.errors.isEmpty());
        QVERIFY(Snapshot(w) == before);
    }

    // Every byte but NUL, CR and LF goes through the view, the clipboard and the header
    // area unchanged: a heading made of them is marked exactly and removed.
    void everyByteSurvives() {
        std::string odd;
        for (int b = 1; b < 256; ++b) {
            if (b != '\r' && b != '\n') {
                odd += static_cast<char>(b);
            }
        }
        const std::string heading = "\xA0 NO-BREAK \xA0\x85\x81\x9D\r\n" + odd + "\r\n";
        const std::string bytes = makeReport(3, 20, heading) + odd;
        const QString input = writeReport("bytes.rpt", bytes);
        Window w;
        w.answers = {input};
        w.trigger("open");
        QCOMPARE(w.reportText(), bytes);

        selectLines(w.reportView(), 22, 23);
        w.trigger("markHeaders");
        QCOMPARE(w.headerText(), heading);
        w.trigger("deleteHeaders");
        QCOMPARE(w.reportText().size(), bytes.size() - 2 * heading.size());

        w.answers = {path("bytes.html")};
        w.trigger("saveAs");
        QCOMPARE(readBytes(path("bytes.html")), corePage(bytes, heading, 1));
    }

    // A large report scrolls down to its last row and no further, by the bar, the
    // wheel and the page keys; the range follows Delete Headers and Save As, and a
    // selection left past the shortened report is taken back into it.
    void viewScrollsALargeReport() {
        const std::string bytes = makeReport(1000, 97); // 100,000 lines and a final break
        Window w;
        w.answers = {writeReport("large.rpt", bytes)};
        w.trigger("open");
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        app::ReportView& view = *w.reportView();
        QScrollBar* bar = view.verticalScrollBar();
        QCOMPARE(view.rowCount(), std::size_t(100'001));
        const int page = bar->pageStep();
        QVERIFY(page >= 10);
        const int h = view.rowHeight();
        // The page's rows fit whole; one row more would not.
        QVERIFY(app::ReportView::kMargin + page * h <= view.viewport()->height());
        QVERIFY(app::ReportView::kMargin + (page + 1) * h > view.viewport()->height());
        QCOMPARE(bar->maximum() + page, 100'001);

        QWheelEvent wheel(QPointF(50, 50), QPointF(view.viewport()->mapToGlobal(QPoint(50, 50))),
                          QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view.viewport(), &wheel);
        QCOMPARE(view.topRow(), std::size_t(QApplication::wheelScrollLines()));

        view.setSelection({0, 0}, {0, 0});
        bar->setValue(0);
        QTest::keySequence(&view, QKeySequence(QKeySequence::MoveToNextPage));
        QCOMPARE(view.caret().line, std::size_t(page));
        QCOMPARE(view.topRow(), std::size_t(page));

        QTest::keySequence(&view, QKeySequence(QKeySequence::SelectEndOfDocument));
        QCOMPARE(view.caret().line, std::size_t(100'000));
        QCOMPARE(view.topRow(), std::size_t(bar->maximum()));
        const QPoint bottom(app::ReportView::kMargin, app::ReportView::kMargin + (page - 1) * h);
        QCOMPARE(view.positionAt(bottom).line, std::size_t(100'000));

        // Delete Headers shortens the report under the selection.
        w.headerArea()->setPlainText(app::toViewText(kHeading));
        w.trigger("deleteHeaders");
        const std::size_t rows = 100'001 - 999 * 3;
        QCOMPARE(view.rowCount(), rows);
        QCOMPARE(std::size_t(bar->maximum() + page), rows);
        QVERIFY(!view.hasSelection());
        QCOMPARE(view.caret().line, std::size_t(100)); // the line after the first copy
        view.setSelection({rows - 1, 0}, {rows - 1, 0});
        QTest::keySequence(&view, QKeySequence(QKeySequence::SelectPreviousLine));
        w.trigger("markHeaders");
        QCOMPARE(w.headerText(), bytes.substr(bytes.rfind("\r\n", bytes.size() - 3) + 2));

        w.answers = {path("large.html")};
        w.trigger("saveAs");
        QCOMPARE(view.rowCount(), std::size_t(1));
        QCOMPARE(bar->maximum(), 0);
        QCOMPARE(view.topRow(), std::size_t(0));
    }

    // A character typed into the header area that has no byte becomes "?"; a line
    // break typed with Shift+Enter is a break.
    void typedHeaderTextBecomesBytes() {
        Window w;
        w.headerArea()->setPlainText(QString::fromUtf16(u"A\u20ACB\u0100C\u2028D"));
        QCOMPARE(w.headerText(), std::string("A\x80"
                                             "B?C\r\nD"));
    }

    // Reports from DOS-era machines are named in capitals; "All files" shows names
    // without a dot too.
    void openDialogFiltersIgnoreCase() {
        QDir(dir_.path()).mkdir("filter");
        for (const char* name : {"WEEK12.RPT", "week13.rpt", "Week14.Rpt", "notes.txt", "README"}) {
            writeBytes(path(QStringLiteral("filter/") + name), "x");
        }
        Window w;
        QFileDialog& dialog = *w.openDialog();
        dialog.setDirectory(path("filter"));
        dialog.show();
        auto* view = dialog.findChild<QListView*>("listView");
        QVERIFY(view);
        auto shown = [&] {
            QStringList names;
            const QModelIndex root = view->rootIndex();
            for (int r = 0; r < view->model()->rowCount(root); ++r) {
                names << view->model()->index(r, 0, root).data().toString();
            }
            names.sort();
            return names;
        };
        QTRY_COMPARE(shown(), (QStringList{"WEEK12.RPT", "Week14.Rpt", "week13.rpt"}));
        dialog.selectNameFilter("All files (*)");
        QTRY_COMPARE(shown().size(), 5);
        dialog.hide();
    }

    void errorBoxText_data() {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << QByteArray("Stream write error") << "Stream write error.";
        QTest::newRow("ends in a dot")
            << QByteArray("Cannot open file a.") << "Cannot open file a.";
        QTest::newRow("sorts before the dot")
            << QByteArray("Cannot open file a-") << "Cannot open file a-";
        QTest::newRow("slash sorts after")
            << QByteArray("Cannot open file /") << "Cannot open file /.";
        QTest::newRow("byte above 0x7F") << QByteArray("Cannot open file \xC3\xA9")
                                         << QString::fromUtf8("Cannot open file \xC3\xA9.");
        QTest::newRow("escape sequence in a name")
            << QByteArray("Cannot open file \x1b[31mred\nx\x07")
            << "Cannot open file ^[[31mred^Jx^G.";
        QTest::newRow("empty") << QByteArray() << QString();
    }

    void errorBoxText() {
        QFETCH(QByteArray, message);
        QFETCH(QString, shown);
        QCOMPARE(app::errorBoxText(message.toStdString()), shown);
    }

    // Alt and the underlined letter run a command from the keyboard.
    void menuAcceleratorsRunTheCommands() {
        Window w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.activateWindow();
        w.reportView()->setFocus();
        QGuiApplication::clipboard()->setText(QStringLiteral("H"));
        QTest::keyClick(w.reportView(), Qt::Key_M, Qt::AltModifier);
        QTRY_COMPARE(w.statusText(1), QStringLiteral("If OK [Delete Headers] or re-select"));
        QTest::keyClick(w.reportView(), Qt::Key_D, Qt::AltModifier);
        QTRY_COMPARE(
            w.statusText(1),
            QStringLiteral("No copy of the marked headers found below line 14 - re-select"));
    }

    // Open's real dialog: it proposes no name, the second time too, and once it closes
    // the file name's completion list is gone and the next keys reach the window.
    void openDialogStartsEmptyAndGivesTheKeysBack() {
        const QString report = writeReport("keys.rpt", makeReport(2, 20));
        Window w;
        w.realDialogs = true;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QStringList proposed;
        bool listShown = false;
        for (int run = 0; run < 2; ++run) {
            QTimer::singleShot(0, &w, [&] {
                auto* name = w.openDialog()->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                proposed << name->text();
                // All but the last letters, so that the completion list offers the name,
                // and the dialog closes with the list still showing.
                QTest::keyClicks(name, report.chopped(3));
                const QCompleter* completer = name->completer();
                listShown = QTest::qWaitFor([&] { return completer->popup()->isVisible(); });
                static_cast<QDialog*>(w.openDialog())->done(QDialog::Accepted);
            });
            w.trigger("open");
            QVERIFY(listShown);
            QCOMPARE(QApplication::activePopupWidget(), nullptr);
        }
        QCOMPARE(proposed, (QStringList{QString(), QString()}));
        w.reportView()->setFocus();
        w.reportView()->setSelection({}, {});
        QTest::keyClick(w.windowHandle(), Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(w.reportView()->selectedBytes(),
                 w.reportText().substr(0, w.reportText().find("\r\n") + 2));
    }

    // The file commands have the keys a desktop gives them, named in their hints.
    void standardShortcutsRunTheFileCommands() {
        Window w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.activateWindow();
        w.reportView()->setFocus();
        QCOMPARE(w.action("open")->toolTip(), QStringLiteral("Open a Talvora file (Ctrl+O)"));
        QCOMPARE(w.action("saveAs")->toolTip(),
                 QStringLiteral("Save File with NEW Name. (Ctrl+Shift+S)"));
        w.answers = {writeReport("keys.rpt", makeReport(2, 20))};
        QTest::keySequence(w.windowHandle(), QKeySequence(QStringLiteral("Ctrl+O")));
        QCOMPARE(w.dialogs, 1);
        QCOMPARE(w.openNames.size(), 1);
        QTest::keySequence(w.windowHandle(), QKeySequence(QStringLiteral("Ctrl+Shift+S")));
        QCOMPARE(w.dialogs, 2);
        QCOMPARE(w.openNames.size(), 1);
        QTest::keySequence(w.windowHandle(), QKeySequence(QStringLiteral("Ctrl+Q")));
        QVERIFY(!w.isVisible());
    }

    // A UTF-8 report, with or without a byte-order mark, and the same report in UTF-16:
    // the view shows its characters, a heading marked in it goes through the clipboard
    // and the header area and comes back as the report's own bytes, every copy goes, and
    // the page shows the letters as character references.
    void utf8ReportWholeWorkflow_data() {
        QTest::addColumn<QString>("form");
        QTest::newRow("UTF-8") << "utf-8";
        QTest::newRow("UTF-8, byte-order mark") << "bom";
        QTest::newRow("UTF-16LE") << "utf-16le";
    }

    void utf8ReportWholeWorkflow() {
        QFETCH(QString, form);
        const std::string heading = "       COURSE DES CR\xC3\x8ATES 10K\r\n"
                                    "Place Nom                Ville\r\n"
                                    "===== ================== ==========\r\n";
        std::string text;
        for (int page = 0, place = 1; page < 3; ++page) {
            text += heading;
            for (int r = 0; r < 20; ++r, ++place) {
                text += QStringLiteral("%1 Zo\u00E9 Brisk-%2 Z\u00FCrich \u20AC")
                            .arg(place, 5)
                            .arg(place)
                            .toStdString();
                text += "\r\n";
            }
        }
        std::string bytes = text;
        if (form == "bom") {
            bytes = "\xEF\xBB\xBF" + text;
        } else if (form == "utf-16le") {
            const QString chars = QString::fromStdString(text);
            bytes = "\xFF\xFE";
            for (const QChar c : chars) {
                bytes += static_cast<char>(c.unicode() & 0xFF);
                bytes += static_cast<char>(c.unicode() >> 8);
            }
        }
        Window w;
        w.answers = {writeReport("crete.rpt", bytes)};
        w.trigger("open");
        QCOMPARE(w.reportText(), text);
        QVERIFY(w.informations.isEmpty());

        selectLines(w.reportView(), 23, 25);
        w.trigger("markHeaders");
        const QString shown =
            QString::fromStdString(heading).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QCOMPARE(QGuiApplication::clipboard()->text(), shown);
        QCOMPARE(w.headerArea()->toPlainText(), shown);
        QCOMPARE(w.headerText(), heading);
        w.trigger("deleteHeaders");
        report::LineList expected(text, report::Encoding::Utf8);
        DeleteHeaders(expected, report::LineList(heading));
        QCOMPARE(w.reportText(), expected.text());
        QCOMPARE(expected.count(), std::size_t(3 + 60));

        w.answers = {path("crete.html")};
        w.trigger("saveAs");
        const std::string page = classicPageModel(expected);
        QCOMPARE(readBytes(path("crete.html")), page);
        QVERIFY(page.find("CR&#202;TES") != std::string::npos);
    }

    // A character typed into a UTF-8 report's header area is its UTF-8 bytes.
    void typedHeaderTextOfAUtf8Report() {
        Window w;
        w.answers = {writeReport("typed.rpt", "Z\xC3\xBCrich\r\n")};
        w.trigger("open");
        w.headerArea()->setPlainText(QString::fromUtf16(u"A\u20ACB\u2028D\U0001D11E"));
        QCOMPARE(w.headerText(), std::string("A\xE2\x82\xAC"
                                             "B\r\nD\xF0\x9D\x84\x9E"));
    }

    // A NUL ends the report's text; Open says where, and how much was left out.
    void openTellsOfANul() {
        Window w;
        const QString input = writeReport("nul.rpt", std::string("ab\ncd\0ef\nmore\n", 14));
        w.answers = {input};
        w.trigger("open");
        QVERIFY(w.errors.isEmpty());
        QCOMPARE(w.reportText(), std::string("ab\r\ncd"));
        QCOMPARE(w.informations,
                 QStringList{input + ": the text ends at a NUL byte at offset 5; the 9 bytes "
                                     "from there on were left out."});
        QCOMPARE(w.statusText(1), QStringLiteral("Mark headers or Save As"));
    }

    // A report's name beyond ASCII shows right in the status line and the Save dialog.
    void namesBeyondAscii() {
        Window w;
        const QString input =
            writeReport(QString::fromUtf8("Z\xC3\xBCrich \xE2\x82\xAC.rpt"), "x\r\n");
        w.answers = {input, path(QString::fromUtf8("Z\xC3\xBCrich \xE2\x82\xAC.html"))};
        w.trigger("open");
        QCOMPARE(w.statusText(0), input);
        w.trigger("saveAs");
        QCOMPARE(w.proposedFiles,
                 QStringList{path(QString::fromUtf8("Z\xC3\xBCrich \xE2\x82\xAC.html"))});
        QCOMPARE(w.statusText(0), path(QString::fromUtf8("Z\xC3\xBCrich \xE2\x82\xAC.html")));
        QCOMPARE(readBytes(path(QString::fromUtf8("Z\xC3\xBCrich \xE2\x82\xAC.html"))),
                 corePage("x\r\n", "", 0));
    }

    // The page for phones: its title is the marked heading's first line that is not
    // blank, and a Windows-1252 report's letters are UTF-8 in it.
    void saveAsPageForPhones() {
        Window w;
        const std::string bytes = makeReport(3, 20) + "Ren\xE9\r\n";
        w.answers = {writeReport("phones.rpt", bytes), path("phones.html")};
        w.trigger("open");
        selectLines(w.reportView(), 23, 25);
        w.trigger("markHeaders");
        w.trigger("deleteHeaders");
        w.saveDialog()->selectNameFilter(MainWindow::phonePageFilter());
        w.trigger("saveAs");
        report::LineList expected(report::normalizeBreaks(bytes));
        DeleteHeaders(expected, report::LineList(kHeading));
        // Page 1 prints the heading first, and Find keeps those lines in view.
        const std::string page = framedPage(report::PageTemplate::modern(), expected,
                                            "HARBOR LIGHTS 10K", report::LineSpan{0, 3});
        QCOMPARE(readBytes(path("phones.html")), page);
        QVERIFY(page.find("Ren\xC3\xA9") != std::string::npos);
        QVERIFY(w.errors.isEmpty());
    }

    // Find Headers removes what rpt2html --auto-header removes: Save As then writes its
    // page byte for byte, classic or for phones. The upper area shows page 2's copy of
    // what went, a footer and the page number included.
    void findHeadersWritesRpt2htmlsPage_data() {
        QTest::addColumn<bool>("phones");
        QTest::newRow("classic page") << false;
        QTest::newRow("page for phones") << true;
    }
    void findHeadersWritesRpt2htmlsPage() {
        QFETCH(bool, phones);
        const std::string bytes = pagedReport(5);
        const QString input = writeReport("paged.rpt", bytes);
        Window w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.answers = {input};
        w.trigger("open");
        QVERIFY(!w.action("undo")->isEnabled());
        w.reportView()->setFocus();
        QTest::keyClick(w.reportView(), Qt::Key_F, Qt::AltModifier);
        QTRY_COMPARE(w.statusText(1),
                     QStringLiteral("Deleted the headings of 4 later pages - Save As, or Undo"));
        QCOMPARE(w.statusText(0), input);
        QCOMPARE(w.headerText(), "- 2 -\r\n\r\n" + kHeading);
        QVERIFY(w.action("undo")->isEnabled());

        if (phones) {
            w.saveDialog()->selectNameFilter(MainWindow::phonePageFilter());
        }
        w.answers = {path("paged.html")};
        w.trigger("saveAs");
        QVERIFY(w.errors.isEmpty());
        QStringList arguments{"--auto-header", "-f", "-q", "-o", path("rpt2html.html"), input};
        if (phones) {
            arguments << "--frame"
                      << "modern";
        }
        QCOMPARE(QProcess::execute(QStringLiteral(RPT2HTML), arguments), 0);
        const std::string page = readBytes(path("paged.html"));
        QCOMPARE(page, readBytes(path("rpt2html.html")));
        QVERIFY(page.find("Runner Number 61") != std::string::npos);
        QCOMPARE(countOf(page, "HARBOR LIGHTS 10K"),
                 phones ? 3u : 1u); // the title and the heading above the report too
        QVERIFY(!w.action("undo")->isEnabled());
    }

    // Each Undo puts back what the last removal took, one step at a time back to the
    // report as opened; the upper area keeps what it holds. Ctrl+Z in the report view and
    // Alt+U from anywhere undo alike.
    void undoPutsBackEachRemoval_data() {
        QTest::addColumn<QString>("removals"); // F: Find Headers, D: Delete Headers
        QTest::addColumn<QString>("undoKey");
        QTest::newRow("Find Headers, Ctrl+Z") << "F"
                                              << "Ctrl+Z";
        QTest::newRow("Delete Headers, Ctrl+Z") << "D"
                                                << "Ctrl+Z";
        QTest::newRow("Delete Headers, Alt+U") << "D"
                                               << "Alt+U";
        QTest::newRow("Delete then Find, Ctrl+Z twice") << "DF"
                                                        << "Ctrl+Z";
    }
    void undoPutsBackEachRemoval() {
        QFETCH(QString, removals);
        QFETCH(QString, undoKey);
        const std::string bytes = pagedReport(5);
        Window w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.answers = {writeReport("undo.rpt", bytes)};
        w.trigger("open");
        std::vector<std::string> before;
        for (const QChar step : removals) {
            before.push_back(w.reportText());
            w.reportView()->setFocus();
            if (step == u'D') {
                selectLines(w.reportView(), 66, 68); // page 2's heading
                QTest::keyClick(w.reportView(), Qt::Key_M, Qt::AltModifier);
                QTest::keyClick(w.reportView(), Qt::Key_D, Qt::AltModifier);
            } else {
                QTest::keyClick(w.reportView(), Qt::Key_F, Qt::AltModifier);
            }
            QVERIFY(w.reportText().size() < before.back().size());
        }
        const std::string header = w.headerText();
        while (!before.empty()) {
            QVERIFY(w.action("undo")->isEnabled());
            w.reportView()->setFocus();
            QTest::keySequence(w.windowHandle(), QKeySequence(undoKey));
            QCOMPARE(w.reportText(), before.back());
            before.pop_back();
        }
        QCOMPARE(w.reportText(), bytes);
        QCOMPARE(w.headerText(), header);
        QVERIFY(!w.action("undo")->isEnabled());
        // Nothing left to undo: the key changes nothing.
        QTest::keySequence(w.windowHandle(), QKeySequence(undoKey));
        QCOMPARE(w.reportText(), bytes);

        w.answers = {path("undo.html")};
        w.trigger("saveAs");
        QCOMPARE(readBytes(path("undo.html")), corePage(bytes, "", 0));
    }

    // While the user corrects the marked heading, Ctrl+Z is the upper area's own typing
    // undo; Alt+U still undoes the removal.
    void ctrlZInTheHeaderAreaUndoesTyping() {
        const std::string bytes = pagedReport(5);
        Window w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.answers = {writeReport("typing.rpt", bytes)};
        w.trigger("open");
        QTest::keyClick(w.reportView(), Qt::Key_F, Qt::AltModifier);
        const std::string removed = w.reportText();
        const std::string found = w.headerText();
        w.headerArea()->setFocus();
        w.headerArea()->moveCursor(QTextCursor::End);
        QTest::keyClicks(w.headerArea(), QStringLiteral("xy"));
        QCOMPARE(w.headerText(), found + "xy");
        QTest::keySequence(w.windowHandle(), QKeySequence(QStringLiteral("Ctrl+Z")));
        QCOMPARE(w.headerText(), found);
        QCOMPARE(w.reportText(), removed);
        QTest::keySequence(w.windowHandle(), QKeySequence(QStringLiteral("Alt+U")));
        QCOMPARE(w.reportText(), bytes);
        QCOMPARE(w.headerText(), found);
    }

    // A report without a page heading is left as it is, and the status line says to mark
    // the heading by hand; a report of one page says it has only one.
    void findHeadersWithoutAHeadingChangesNothing_data() {
        QTest::addColumn<QByteArray>("report");
        QTest::addColumn<QString>("hint");
        std::string paged = makeReport(1, 100);
        paged.insert(paged.find("   47 Runner"), "\f");
        QTest::newRow("pages, no heading") << QByteArray::fromStdString(paged)
                                           << "No page heading found - mark the headers by hand";
        QTest::newRow("its title printed again")
            << QByteArray::fromStdString(makeReport(1, 150) +
                                         kHeading.substr(0, kHeading.find('\n') + 1))
            << "No page heading found - mark the headers by hand";
        QTest::newRow("one page") << QByteArray::fromStdString(makeReport(1, 150))
                                  << "Only one page: no later headings to delete - Save As";
        QTest::newRow("one short page") << QByteArray::fromStdString(makeReport(1, 5))
                                        << "Only one page: no later headings to delete - Save As";
    }
    void findHeadersWithoutAHeadingChangesNothing() {
        QFETCH(QByteArray, report);
        QFETCH(QString, hint);
        const std::string bytes = report.toStdString();
        Window w;
        w.answers = {writeReport("plain.rpt", bytes)};
        w.trigger("open");
        const std::string header = w.headerText();
        w.trigger("findHeaders");
        QCOMPARE(w.reportText(), bytes);
        QCOMPARE(w.headerText(), header);
        QCOMPARE(w.statusText(1), hint);
        QVERIFY(!w.action("undo")->isEnabled());
        QVERIFY(w.errors.isEmpty());
    }

    // The new commands sit on the bar after Delete Headers, and a screen reader names
    // them.
    void findHeadersAndUndoOnTheBar() {
        Window w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(w.menuBar());
        QVERIFY(bar);
        QStringList names;
        for (int i = 0; i < bar->childCount(); ++i) {
            names << bar->child(i)->text(QAccessible::Name);
        }
        QCOMPARE(names, (QStringList{"Open", "Save As", "Exit", "Mark Headers", "Delete Headers",
                                     "Find Headers", "Undo", "Show Page"}));
        QCOMPARE(
            w.action("findHeaders")->toolTip(),
            QStringLiteral("Find the page headings of every page after the first and delete them"));
        QCOMPARE(w.action("undo")->toolTip(),
                 QStringLiteral("Put back what the last Delete Headers or Find Headers removed "
                                "(Ctrl+Z)"));
    }

    // After Undo the status line says what is now true, of the removal it put back.
    void undoSaysWhatItPutBack_data() {
        QTest::addColumn<int>("pages");
        QTest::addColumn<QString>("removal"); // F: Find Headers, D: Delete Headers
        QTest::addColumn<QString>("done");
        QTest::addColumn<QString>("undone");
        QTest::newRow("Find Headers, 4 pages")
            << 5 << "F"
            << "Deleted the headings of 4 later pages - Save As, or Undo"
            << "Put back the headings of 4 pages - Find Headers, Mark Headers or Save As";
        QTest::newRow("Find Headers, 1 page")
            << 2 << "F"
            << "Deleted the headings of 1 later page - Save As, or Undo"
            << "Put back the headings of 1 page - Find Headers, Mark Headers or Save As";
        QTest::newRow("Delete Headers, 4 copies")
            << 5 << "D"
            << "Mark additional Headers or Save As"
            << "Put back 4 copies of the marked headers - Delete Headers, Mark Headers or "
               "Save As";
        QTest::newRow("Delete Headers, 1 copy")
            << 2 << "D"
            << "Mark additional Headers or Save As"
            << "Put back 1 copy of the marked headers - Delete Headers, Mark Headers or Save As";
    }
    void undoSaysWhatItPutBack() {
        QFETCH(int, pages);
        QFETCH(QString, removal);
        QFETCH(QString, done);
        QFETCH(QString, undone);
        Window w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QString input = writeReport("undo.rpt", pagedReport(pages));
        w.answers = {input};
        w.trigger("open");
        w.reportView()->setFocus();
        if (removal == "D") {
            selectLines(w.reportView(), 66, 68);
            QTest::keyClick(w.reportView(), Qt::Key_M, Qt::AltModifier);
            QTest::keyClick(w.reportView(), Qt::Key_D, Qt::AltModifier);
        } else {
            QTest::keyClick(w.reportView(), Qt::Key_F, Qt::AltModifier);
        }
        QCOMPARE(w.statusText(1), done);
        QTest::keySequence(w.windowHandle(), QKeySequence(QStringLiteral("Ctrl+Z")));
        QCOMPARE(w.reportText(), pagedReport(pages));
        QCOMPARE(w.statusText(0), input);
        QCOMPARE(w.statusText(1), undone);
    }

    // The title bar names the report in hand; the caption alone when none is.
    void titleNamesTheReportInHand() {
        const QString caption = QStringLiteral("Create HTML for the Talvora report.");
        Window w;
        QCOMPARE(w.windowTitle(), caption);
        w.answers = {writeReport("week12.rpt", makeReport(2, 20))};
        w.trigger("open");
        QCOMPARE(w.windowTitle(), "week12.rpt - " + caption);
        w.answers = {path("missing.rpt")};
        w.trigger("open");
        QCOMPARE(w.windowTitle(), "week12.rpt - " + caption);
        w.answers = {path("week12.html")};
        w.trigger("saveAs");
        QCOMPARE(w.windowTitle(), caption);
    }

    // Exit or the close box, with removals in no page yet, asks first: Save writes the
    // page and closes, unless its dialog is cancelled; Discard closes; Cancel stays.
    void closingAsksToSaveTheRemovals_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("pageDialogCancelled");
        QTest::addColumn<bool>("closes");
        for (const char* how : {"Ctrl+Q", "Alt+X", "close box"}) {
            QTest::addRow("%s, Save", how) << how << int(QMessageBox::Save) << false << true;
            QTest::addRow("%s, Discard", how) << how << int(QMessageBox::Discard) << false << true;
            QTest::addRow("%s, Cancel", how) << how << int(QMessageBox::Cancel) << false << false;
        }
        QTest::newRow("Save, page dialog cancelled")
            << "Ctrl+Q" << int(QMessageBox::Save) << true << false;
    }
    void closingAsksToSaveTheRemovals() {
        QFETCH(QString, how);
        QFETCH(int, button);
        QFETCH(bool, pageDialogCancelled);
        QFETCH(bool, closes);
        const QString page = path("closing.html");
        QFile::remove(page);
        Window w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.answers = {writeReport("closing.rpt", pagedReport(5))};
        w.trigger("open");
        QTest::keyClick(w.reportView(), Qt::Key_F, Qt::AltModifier);
        const std::string removed = w.reportText();

        QString asked;
        whenABoxShows([&](QMessageBox& box) {
            asked = box.text();
            w.answers = {pageDialogCancelled ? std::nullopt : std::optional<QString>(page)};
            QTest::mouseClick(box.button(QMessageBox::StandardButton(button)), Qt::LeftButton);
        });
        if (how == "close box") {
            w.close();
        } else {
            QTest::keySequence(w.windowHandle(), QKeySequence(how));
        }
        QCOMPARE(asked, QStringLiteral("Save the page before closing?"));
        QCOMPARE(w.isVisible(), !closes);
        const bool saved = button == QMessageBox::Save && !pageDialogCancelled;
        QCOMPARE(QFile::exists(page), saved);
        if (saved) {
            QCOMPARE(readBytes(page), classicPageModel(report::LineList(removed)));
        } else {
            QCOMPARE(w.reportText(), removed);
        }
    }

    // Nothing to lose, nothing asked: no removal, every removal undone, or saved.
    void closingWithNothingToLoseAsksNothing_data() {
        QTest::addColumn<QString>("steps");
        QTest::newRow("start-up") << "";
        QTest::newRow("opened") << "open";
        QTest::newRow("removal undone") << "open findHeaders undo";
        QTest::newRow("removal saved") << "open findHeaders save";
    }
    void closingWithNothingToLoseAsksNothing() {
        QFETCH(QString, steps);
        Window w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        for (const QString& step : steps.split(u' ', Qt::SkipEmptyParts)) {
            w.answers = {step == "open" ? writeReport("calm.rpt", pagedReport(3))
                                        : path("calm.html")};
            w.trigger(step == "open" ? "open" : step == "save" ? "saveAs" : step.toLatin1());
        }
        bool asked = false;
        whenABoxShows(
            [&asked](QMessageBox& box) {
                asked = true;
                box.reject();
            },
            &w);
        QTest::keySequence(w.windowHandle(), QKeySequence(QStringLiteral("Ctrl+Q")));
        QVERIFY(!asked);
        QVERIFY(!w.isVisible());
    }

    // Show Page opens the page last saved in the browser; the status line says where the
    // page went and how to show it. Before any save it is off; a page gone since, or no
    // browser, is told.
    void showPageOpensTheLastPageSaved() {
        const QString page = path("shown.html");
        Window w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(!w.action("showPage")->isEnabled());
        QCOMPARE(w.action("showPage")->toolTip(),
                 QStringLiteral("Show the page last saved in the web browser"));
        w.answers = {writeReport("shown.rpt", pagedReport(2))};
        w.trigger("open");
        QVERIFY(!w.action("showPage")->isEnabled());
        w.answers = {page};
        QTest::keySequence(w.windowHandle(), QKeySequence(QStringLiteral("Ctrl+Shift+S")));
        QCOMPARE(w.statusText(0), page);
        QCOMPARE(w.statusText(1),
                 QStringLiteral("HTML saved - Show Page to view it, Open a new file or Exit."));
        QVERIFY(w.action("showPage")->isEnabled());

        w.reportView()->setFocus();
        QTest::keyClick(w.reportView(), Qt::Key_S, Qt::AltModifier);
        QCOMPARE(w.shownInBrowser, QList<QUrl>{QUrl::fromLocalFile(page)});
        // The next report's Open keeps the page to show.
        w.answers = {writeReport("next.rpt", pagedReport(2))};
        w.trigger("open");
        QVERIFY(w.action("showPage")->isEnabled());
        QVERIFY(w.errors.isEmpty());

        w.browserStarts = false;
        QTest::keyClick(w.reportView(), Qt::Key_S, Qt::AltModifier);
        QFile::remove(page);
        QTest::keyClick(w.reportView(), Qt::Key_S, Qt::AltModifier);
        QCOMPARE(w.errors,
                 (QStringList{"No web browser could show the page " + page + ".",
                              "Cannot open file " + page + ": No such file or directory."}));
        QCOMPARE(w.shownInBrowser.size(), 2);
    }

    // What the window remembers from one run to the next: its size and place, the
    // folders of Open and Save As, the file type chosen and the recent reports in the
    // Open dialog's history.
    void settingsAreRemembered() {
        QTemporaryDir settings;
        WindowSettings::shared = settings.path();
        QDir(dir_.path()).mkpath("reports");
        QDir(dir_.path()).mkpath("web");
        const QString report = writeReport("reports/week12.rpt", pagedReport(2));
        QRect geometry;
        {
            Window w;
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            w.setGeometry(QRect(40, 50, 900, 620));
            QTRY_COMPARE(w.size(), QSize(900, 620));
            geometry = w.geometry();
            w.answers = {report, path("web/week12.html")};
            w.trigger("open");
            w.saveDialog()->selectNameFilter(MainWindow::phonePageFilter());
            w.trigger("saveAs");
            QVERIFY(w.errors.isEmpty());
            w.close();
        }
        Window w;
        WindowSettings::shared.clear();
        QCOMPARE(w.geometry(), geometry);
        QCOMPARE(w.openDialog()->directory().absolutePath(), QFileInfo(report).absolutePath());
        QVERIFY(w.openDialog()->history().contains(QFileInfo(report).absolutePath()));
        QCOMPARE(w.saveDialog()->selectedNameFilter(), MainWindow::phonePageFilter());
        w.answers = {writeReport("reports/week13.rpt", pagedReport(2)), std::nullopt};
        w.trigger("open");
        w.trigger("saveAs");
        QCOMPARE(w.proposedFiles, QStringList{path("web/week13.html")});
    }

    // A settings file that cannot be read as one, or holds values of the wrong kind, is
    // ignored: the window starts as new.
    void brokenSettingsAreIgnored_data() {
        QTest::addColumn<QByteArray>("contents");
        static constexpr char kGarbage[] = "\x01\xff[[[\n=\n\x00\x02garbage";
        QTest::newRow("not settings") << QByteArray(kGarbage, sizeof kGarbage - 1);
        QTest::newRow("wrong kinds")
            << QByteArray("[window]\ngeometry=12\n[open]\nfolder=/no/such/folder\nrecent=3\n"
                          "[saveAs]\nfolder=@Variant(\\0\\0\\0\\x7f)\nfileType=PDF\n");
    }
    void brokenSettingsAreIgnored() {
        QFETCH(QByteArray, contents);
        QTemporaryDir settings;
        QDir(settings.path()).mkpath("talvora2html");
        QFile file(WindowSettings::file(settings.path()));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
        file.close();
        WindowSettings::shared = settings.path();
        Window w;
        WindowSettings::shared.clear();
        Window fresh;
        QCOMPARE(w.size(), fresh.size());
        QCOMPARE(w.saveDialog()->selectedNameFilter(), QStringLiteral("HTML Output (*.html)"));
        QCOMPARE(w.openDialog()->directory(), fresh.openDialog()->directory());
        const QString input = writeReport("report.rpt", pagedReport(2));
        w.answers = {input, std::nullopt};
        w.trigger("open");
        w.trigger("saveAs");
        QCOMPARE(w.proposedFiles, QStringList{path("report.html")});
        QVERIFY(w.errors.isEmpty());
    }

    // F1 shows the manual page's text, read as a manual reader shows it; the About box,
    // from the help or the Help button, gives the version and the licence.
    void f1ShowsTheManualAndAboutTheLicence() {
        Window w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.reportView()->setFocus();
        QTest::keyClick(w.reportView(), Qt::Key_F1);
        auto* help = w.findChild<QDialog*>(QStringLiteral("helpDialog"));
        QVERIFY(help);
        QVERIFY(help->isVisible());
        QVERIFY(!help->isModal());
        const QString text = help->findChild<QTextBrowser*>()->toPlainText();
        for (const char* part : {"talvora2html", "Find Headers", "Show Page",
                                 "Save the page before closing?", "F1", "rpt2html --auto-header"}) {
            QVERIFY2(text.contains(QString::fromLatin1(part)), part);
        }
        // No macro or font escape left unread.
        for (const QString& line : text.split(u'\n')) {
            QVERIFY2(!line.startsWith(u'.') && !line.contains(u'\\'), qPrintable(line));
        }

        QStringList abouts;
        auto readAbout = [&abouts] {
            whenABoxShows([&abouts](QMessageBox& box) {
                abouts << box.text();
                box.accept();
            });
        };
        readAbout();
        QTest::mouseClick(help->findChild<QAbstractButton*>(QStringLiteral("aboutButton")),
                          Qt::LeftButton);
        readAbout();
        w.action("about")->trigger();
        QCOMPARE(abouts.size(), 2);
        QCOMPARE(abouts[0], abouts[1]);
        QVERIFY(abouts[0].contains(QStringLiteral("Talvora to HTML " TALVORA_VERSION)));
        QVERIFY(abouts[0].contains(QStringLiteral("This program is freeware")));
        QVERIFY(abouts[0].contains(QStringLiteral("WITHOUT WARRANTY OF ANY KIND")));
    }

    void exitClosesTheWindow() {
        Window w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.trigger("exit");
        QVERIFY(!w.isVisible());
    }
};

QTEST_MAIN(WindowTest)
#include "WindowTest.moc"
