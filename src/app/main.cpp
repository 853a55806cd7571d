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
#include <cstring>
#include <exception>

namespace {

// Whether the arguments ask only for the help or the version, which print and need no
// window: such a run must work where no display is, as in a terminal over ssh.
bool asksForTextOnly(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (std::strcmp(a, "--") == 0) {
            break;
        }
        for (const char* option : {"-h", "--help", "-?", "--help-all", "-v", "--version"}) {
            if (std::strcmp(a, option) == 0) {
                return true;
            }
        }
    }
    return false;
}

// Whether no window system is named at all: on Linux and the BSDs, neither X11's nor
// Wayland's display and no Qt platform. The options are then still read (help, version,
// usage errors print as ever), and the window is refused with a message rather than
// Qt's abort.
bool noWindowSystem(int argc, char* argv[]) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        if (!qEnvironmentVariableIsEmpty(name)) {
            return false;
        }
    }
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) {
            return false;
        }
    }
    return true;
#else
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    return false;
#endif
}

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
    sys::prepareProcess();
    const bool noDisplay = noWindowSystem(argc, argv);
    if (noDisplay || asksForTextOnly(argc, argv)) {
        // Qt would otherwise give up before the options are read when no display answers.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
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
        if (noDisplay) {
            std::fprintf(stderr, "talvora2html: no display to show the window on (DISPLAY and "
                                 "WAYLAND_DISPLAY are not set)\n");
            return 1;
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
