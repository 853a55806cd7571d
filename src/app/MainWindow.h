#pragma once

#include "report/Conversion.h"
#include "report/LineList.h"
#include "report/Removal.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QCloseEvent;
class QDialog;
class QDragEnterEvent;
class QDropEvent;
class QFileDialog;
class QPlainTextEdit;
class QSettings;
class QUrl;
namespace app {
class ReportView;
class StatusPanels;
} // namespace app

// The one window: the header area above the report view, the command bar and the
// two-panel status line. Each command is one slot; the report's conversion is the
// core's (namespace report), the slots only move text and call it.
class MainWindow : public QMainWindow {
    Q_OBJECT

  public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Opens a report named outside the Open dialog (the command line, a drop) exactly
    // as Open would after its dialog; a failure shows the error box.
    void openReport(const QString& path);

    // The full path of the report last opened; empty until the first Open.
    QString reportFileName() const { return reportFileName_; }
    // The text of status panel 0 or 1.
    QString statusText(int panel) const;
    // The report view's and the header area's text, as shown, in line-list bytes.
    std::string reportText() const;
    std::string headerText() const;
    // The largest report text Open accepts, in bytes.
    void setTextCapacity(std::size_t bytes) { textCapacity_ = bytes; }

    static const char* const kApplicationTitle;
    // Where the window keeps what it remembers between runs: the program's own name,
    // as its settings file's and folder's name.
    static const char* const kSettingsName;
    // Save As writes the modern page when this file type is chosen, else the classic.
    static QString phonePageFilter();

  protected:
    // The seams: each shows the open or save dialog, or the error box, modally. Tests
    // replace them to choose a file, cancel, or capture a message (an error, or what Open
    // has to tell). A dialog returns the chosen path, or nothing when cancelled.
    virtual std::optional<QString> execFileDialog(QFileDialog& dialog);
    virtual void showError(const QString& text);
    virtual void showInformation(const QString& text);
    // Shows a page in the desktop's web browser; false when none could be started.
    virtual bool showInBrowser(const QUrl& page);

    // With removals not yet in any page, asks whether to save the page first.
    void closeEvent(QCloseEvent* event) override;

    // A local file dropped onto the window is opened as Open opens it.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private slots:
    void open();
    void saveAs();
    void markHeaders();
    void deleteHeaders();
    void findHeaders();
    void undo();
    void showPage();
    void showHelp();
    void about();

  private:
    void createAreas();
    void createActions();
    void createCommandBar();
    void createStatusBar();
    void createDialogs();
    void setStatus(const QString& path, const QString& hint);
    // The commands that need something in hand follow what the window holds; the title
    // names the report in hand.
    void updateCommands();
    // A report is in hand from its Open to its Save As, and Save As needs its text.
    bool canSave() const;
    // Save As's work; false when cancelled, refused or failed (the error shown).
    bool savePage();
    void readSettings();
    void writeSettings() const;
    static QSettings settings();
    // Empties a dialog's file name, so that it proposes none.
    static void clearFileName(QFileDialog& dialog);
    // Open's work once a file is chosen; throws when the file cannot be loaded.
    void loadReport(const QString& path);
    // Shows the report in the report view from its top.
    void showReport();
    void setHeaderText(const std::string& bytes);
    // Runs one command; whatever it throws goes to the error box, never into the event
    // loop.
    void run(const std::function<void()>& command);
    // After a removal: the view follows, and a removal that took anything can be undone.
    void removed(report::Removed taken, bool found, std::size_t copies);
    // Open and Save As start afresh: nothing to undo.
    void forgetRemovals();
    // Whether closing would lose removals that no page holds yet; asks the user and
    // saves when told to. False: stay open.
    bool mayClose();

    QAction* openAct_ = nullptr;
    QAction* saveAsAct_ = nullptr;
    QAction* exitAct_ = nullptr;
    QAction* markHeadersAct_ = nullptr;
    QAction* deleteHeadersAct_ = nullptr;
    QAction* findHeadersAct_ = nullptr;
    QAction* undoAct_ = nullptr;
    QAction* showPageAct_ = nullptr;
    QAction* helpAct_ = nullptr;
    QAction* aboutAct_ = nullptr;

    QPlainTextEdit* headerArea_ = nullptr;
    app::ReportView* reportView_ = nullptr;
    app::StatusPanels* panels_ = nullptr;
    QFileDialog* openDialog_ = nullptr;
    QFileDialog* saveDialog_ = nullptr;
    QPointer<QDialog> help_;

    // The report on its way to its page: its bytes, which the report view draws from
    // (commands work on them in place and the view only repaints), and the heading marked
    // or found.
    report::Conversion conversion_;
    QString reportFileName_;
    // Whether the report is one opened and not saved since; before the first Open the
    // conversion holds the instructions, after a save nothing.
    bool inHand_ = false;
    // The page last saved, for Show Page; the folder pages were last saved in.
    QString lastPage_;
    QString pageFolder_;
    // The reports last opened, the latest first.
    QStringList recentReports_;
    // What each removal since Open took, the last at the back: Undo puts it back and
    // says what it put back.
    struct Step {
        report::Removed taken;
        bool found = false; // by Find Headers, else by Delete Headers
        std::size_t copies = 0;
    };
    std::vector<Step> removals_;
    std::size_t textCapacity_ = report::LineList::kDefaultCapacity;
};
