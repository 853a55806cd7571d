// The window program's command line, run as a user runs it: --help and --version print
// and end it, an unknown option or a second report is refused with the usage.

#include <QProcess>
#include <QtTest>

class ArgumentsTest : public QObject {
    Q_OBJECT

  private slots:
    void options_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out"); // a line of standard output
        QTest::addColumn<QString>("err"); // a line of standard error
        const QString usage = QStringLiteral("Usage: %1 [options] [REPORT]").arg(TALVORA2HTML);
        QTest::newRow("--help") << QStringList{"--help"} << 0 << usage << QString();
        QTest::newRow("-h") << QStringList{"-h"} << 0 << usage << QString();
        QTest::newRow("--version") << QStringList{"--version"} << 0
                                   << "Talvora rpt files to HTML " TALVORA_VERSION << QString();
        QTest::newRow("unknown option")
            << QStringList{"--bogus", "week12.rpt"} << 2 << QString() << usage;
        QTest::newRow("unknown short option")
            << QStringList{"-q"} << 2 << QString() << "talvora2html: Unknown option 'q'.";
        // Refused before any window shows, with the usage, as an unknown option is.
        QTest::newRow("a second report")
            << QStringList{"a.rpt", "b.rpt"} << 2 << QString()
            << "talvora2html: Give at most one report to open.";
        QTest::newRow("a second report, usage")
            << QStringList{"a.rpt", "b.rpt"} << 2 << QString() << usage;
    }
    void options() {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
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
