// The window program: start-up, the one main window, the event loop, and the last
// error box for anything that escapes a command's own.

#include "Main.h"
#include "app/ViewText.h"

#include <QApplication>
#include <QMessageBox>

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
    TalvoraApplication application(argc, argv);
    try {
        QApplication::setApplicationName(QString::fromLatin1(TmainF::kApplicationTitle));
        TmainF mainF;
        mainF.show();
        QApplication::exec();
    } catch (const std::exception& e) {
        TalvoraApplication::showFailure(e.what());
    } catch (...) {
        TalvoraApplication::showFailure("Unknown error");
    }
    return 0;
}
