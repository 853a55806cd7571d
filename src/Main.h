#pragma once

#include "report/LineList.h"

#include <QMainWindow>
#include <QMap>
#include <QString>

#include <cstddef>
#include <functional>
#include <optional>

class QAction;
class QActionGroup;
class QDragEnterEvent;
class QDropEvent;
class QFileDialog;
class QMenuBar;
class QPlainTextEdit;
class QStatusBar;
namespace app {
class ReportView;
class StatusPanels;
} // namespace app

// The one window: the header area above the report view, the five-command menu bar and
// the two-panel status line. Each command is one handler; the report's conversion is
// the core's (namespace report), the handlers only move text and call it.
class TmainF : public QMainWindow {
    Q_OBJECT

  public:
    explicit TmainF(QWidget* parent = nullptr);
    ~TmainF() override;

    // Sets the window's first status hint; run once when the window is made.
    void FormCreate();

    // The commands, as the menu runs them. None throws: a failure shows the error box.
    void FileOpenExecute();
    void MarkHeaders1Click();
    void DeleteHeaders1Click();
    void FileSaveAsExecute();
    void FileExitExecute();

    // Opens a report named outside the Open dialog (the command line, a drop) exactly
    // as Open would after its dialog; a failure shows the error box.
    void OpenReport(const QString& path);

    // The text of status panel 0 or 1.
    QString statusText(int panel) const;
    // The report view's and the header area's text, as shown, in line-list bytes.
    std::string reportText() const;
    std::string headerText() const;

    // The largest report text Open accepts, in bytes.
    std::size_t TextCapacity = report::LineList::kDefaultCapacity;

    // Members under the names the window is known by.
    QActionGroup* MainFormActions = nullptr;
    QMap<int, QIcon> ImageList1;
    QAction* FileOpen = nullptr;
    QAction* FileSaveAs = nullptr;
    QAction* FileExit = nullptr;
    QMenuBar* MainMenu1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QFileDialog* OpenDialog1 = nullptr;
    QFileDialog* SaveDialog1 = nullptr;
    app::ReportView* DisplayFile = nullptr;
    QPlainTextEdit* DisplayHeader = nullptr;
    // The menu items are the actions themselves in Qt; these name them as items.
    QAction* Exit1 = nullptr;
    QAction* SaveAs1 = nullptr;
    QAction* Open1 = nullptr;
    QAction* MarkHeaders1 = nullptr;
    QAction* DeleteHeaders1 = nullptr;
    // The full path of the report last opened; empty until the first Open.
    QString InputFileName;

    static const char* const kApplicationTitle;
    // Save As writes the modern page when this file type is chosen, else the classic.
    static const QString kPhonePageFilter;

  protected:
    // The seams: each shows the open or save dialog, or the error box, modally. Tests
    // replace them to choose a file, cancel, or capture a message (an error, or what Open
    // has to tell). A dialog returns the chosen path, or nothing when cancelled.
    virtual std::optional<QString> execFileDialog(QFileDialog& dialog);
    virtual void showError(const QString& text);
    virtual void showInformation(const QString& text);

    // A local file dropped onto the window is opened as Open opens it.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void buildLayout();
    void buildMenu();
    void buildDialogs();
    void setStatus(const QString& path, const QString& hint);
    // Empties a dialog's file name, so that it proposes none.
    static void clearFileName(QFileDialog& dialog);
    // Open's work once a file is chosen; throws when the file cannot be loaded.
    void loadReport(const QString& path);
    // Shows report_ in the report view from its top.
    void showReport();
    void setHeaderText(const std::string& bytes);
    // Runs one command; whatever it throws goes to the error box, never into the event
    // loop.
    void run(const std::function<void()>& command);

    // The report's bytes, which the report view draws from: commands work on them in
    // place and the view only repaints.
    report::LineList report_;
    app::StatusPanels* panels_ = nullptr;
};
