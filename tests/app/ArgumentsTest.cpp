// The window program's command line, run as a user runs it: --help and --version print
// and end it, with or without a display; an unknown option or a second report is refused
// with the usage.

#include <QProcess>
#include <QtTest>

class ArgumentsTest : public QObject {
    Q_OBJECT

  private slots:
    void options_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");  // a line of standard output
        QTest::addColumn<QString>("err");  // a line of standard error
        QTest::addColumn<bool>("display"); // false: no display at all, as over ssh
        const QString usage = QStringLiteral("Usage: %1 [options] [REPORT]").arg(TALVORA2HTML);
        const QString version = QStringLiteral("Talvora rpt files to HTML " TALVORA_VERSION);
        for (const bool display : {true, false}) {
            const char* where = display ? "" : ", no display";
            QTest::addRow("--help%s", where)
                << QStringList{"--help"} << 0 << usage << QString() << display;
            QTest::addRow("-h%s", where) << QStringList{"-h"} << 0 << usage << QString() << display;
            QTest::addRow("--help-all%s", where)
                << QStringList{"--help-all"} << 0 << usage << QString() << display;
            QTest::addRow("--version%s", where)
                << QStringList{"--version"} << 0 << version << QString() << display;
            QTest::addRow("a report and --version%s", where)
                << QStringList{"week12.rpt", "--version"} << 0 << version << QString() << display;
        }
        // Without a display the window is refused, said plainly; usage errors print as ever.
        QTest::newRow("the window, no display")
            << QStringList{"week12.rpt"} << 1 << QString()
            << "talvora2html: no display to show the window on (DISPLAY and WAYLAND_DISPLAY are "
               "not set)"
            << false;
        QTest::newRow("unknown option, no display")
            << QStringList{"--bogus"} << 2 << QString() << "talvora2html: Unknown option 'bogus'."
            << false;
        QTest::newRow("unknown option")
            << QStringList{"--bogus", "week12.rpt"} << 2 << QString() << usage << true;
        QTest::newRow("unknown short option")
            << QStringList{"-q"} << 2 << QString() << "talvora2html: Unknown option 'q'." << true;
        QTest::newRow("an escape sequence in an option")
            << QStringList{"--x\x1b[2J"} << 2 << QString()
            << "talvora2html: Unknown option 'x^[[2J'." << true;
        // Refused before any window shows, with the usage, as an unknown option is.
        QTest::newRow("a second report")
            << QStringList{"a.rpt", "b.rpt"} << 2 << QString()
            << "talvora2html: Give at most one report to open." << true;
        QTest::newRow("a second report, usage")
            << QStringList{"a.rpt", "b.rpt"} << 2 << QString() << usage << true;
    }
    void options() {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QFETCH(bool, display);
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (display) {
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        } else {
            for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
                environment.remove(QString::fromLatin1(name));
            }
        }
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(TALVORA2HTML), arguments);
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), status);
        const QStringList outLines =
            QString::fromLocal8Bit(program.readAllStandardOutput()).split(u'\n');
        const QStringList errLines =
            QString::fromLocal8Bit(program.readAllStandardError()).split(u'\n');
        if (out.isEmpty()) {
            QCOMPARE(outLines, QStringList{QString()});
        } else {
            QVERIFY2(outLines.contains(out), qPrintable(outLines.join(u'\n')));
        }
        if (!err.isEmpty()) {
            QVERIFY2(errLines.contains(err), qPrintable(errLines.join(u'\n')));
        }
    }
};

QTEST_GUILESS_MAIN(ArgumentsTest)
#include "ArgumentsTest.moc"
