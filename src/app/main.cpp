// The window program: start-up, the one main window, the event loop, and the last
// error box for anything that escapes a command's own.

#include "app/ErrorText.h"
#include "app/MainWindow.h"

#include "report/Printable.h"
#include "system/Process.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QMessageBox>

#include <cstdio>
#include <exception>

namespace {

class Application : public QApplication {
  public:
    using QApplication::QApplication;

    // Qt cannot carry an exception through its event loop; one that gets this far is
    // shown and the program goes on.
    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& e) {
            showFailure(e.what());
        } catch (...) {
            showFailure("Unknown error");
        }
        return false;
    }

    static void showFailure(const char* message) {
        QMessageBox::critical(nullptr, QString::fromLatin1(MainWindow::kApplicationTitle),
                              app::errorBoxText(message));
    }
};

} // namespace

int main(int argc, char* argv[]) {
    report::prepareProcess();
    Application application(argc, argv);
    try {
        QApplication::setApplicationName(QString::fromLatin1(MainWindow::kApplicationTitle));
        QApplication::setApplicationVersion(QStringLiteral(TALVORA_VERSION));
        QGuiApplication::setDesktopFileName(QStringLiteral("net.corvane.TalvoraToHtml"));

        // Qt has taken its own options (-platform, -style, ...) out of the arguments;
        // what is left is ours.
        QCommandLineParser parser;
        parser.setApplicationDescription(
            QStringLiteral("Shows a race results report, removes its repeated page headings "
                           "and saves it as a web page."));
        parser.addHelpOption();
        parser.addVersionOption();
        parser.addPositionalArgument(QStringLiteral("report"),
                                     QStringLiteral("The report to open at start."),
                                     QStringLiteral("[REPORT]"));
        // A usage error goes to standard error with the usage, as any command's does.
        auto usageError = [&parser](const QString& message) {
            std::fprintf(stderr, "talvora2html: %s\n\n%s",
                         report::printable(message.toLocal8Bit().toStdString()).c_str(),
                         qPrintable(parser.helpText()));
            return 2;
        };
        if (!parser.parse(QApplication::arguments())) {
            return usageError(parser.errorText());
        }
        // --help, --help-all and --version print and end the program here, as in every Qt
        // program.
        parser.process(QApplication::arguments());
        const QStringList reports = parser.positionalArguments();
        if (reports.size() > 1) {
            return usageError(
                QCoreApplication::translate("main", "Give at most one report to open."));
        }
        MainWindow window;
        window.show();
        if (!reports.isEmpty()) {
            // As if chosen in Open, which gives a full path: the same status line, the
            // same proposed page folder, the same error box.
            window.openReport(QFileInfo(reports.front()).absoluteFilePath());
        }
        return QApplication::exec();
    } catch (const std::exception& e) {
        Application::showFailure(e.what());
    } catch (...) {
        Application::showFailure("Unknown error");
    }
    // The window never ran its course: a failure, for whatever started it.
    return 1;
}
