// The window program: start-up, the one main window, the event loop, and the last
// error box for anything that escapes a command's own.

#include "Main.h"
#include "app/ViewText.h"

#include "FileIo.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>

#include <csignal>
#include <exception>

namespace {

class TalvoraApplication : public QApplication {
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
        QMessageBox::critical(nullptr, QString::fromLatin1(TmainF::kApplicationTitle),
                              app::errorBoxText(message));
    }
};

} // namespace

int main(int argc, char* argv[]) {
    // A closed standard descriptor would be taken by the next file opened: a page.
    report::secureStandardDescriptors();
    // A page larger than the file-size limit must fail as a write error, not end the program.
    std::signal(SIGXFSZ, SIG_IGN);
    TalvoraApplication application(argc, argv);
    try {
        QApplication::setApplicationName(QString::fromLatin1(TmainF::kApplicationTitle));
        QGuiApplication::setDesktopFileName(QStringLiteral("net.corvane.TalvoraToHtml"));
        // Qt has taken its own options out of argv; what is left is ours.
        if (argc > 2) {
            QMessageBox::critical(nullptr, QString::fromLatin1(TmainF::kApplicationTitle),
                                  QStringLiteral("usage: talvora2html [REPORT]\n\n"
                                                 "Give at most one report to open."));
            return 2;
        }
        TmainF mainF;
        mainF.show();
        if (argc == 2) {
            // As if chosen in Open, which gives a full path: the same status line, the
            // same proposed page folder, the same error box.
            mainF.OpenReport(QFileInfo(app::fromPath(argv[1])).absoluteFilePath());
        }
        QApplication::exec();
    } catch (const std::exception& e) {
        TalvoraApplication::showFailure(e.what());
    } catch (...) {
        TalvoraApplication::showFailure("Unknown error");
    }
    return 0;
}
