#include "Main.h"

#include "app/BusyCursor.h"
#include "app/CommandBar.h"
#include "app/ErrorText.h"
#include "app/Icons.h"
#include "app/MenuBarStyle.h"
#include "app/PathText.h"
#include "app/ReportView.h"
#include "app/StatusPanels.h"
#include "app/ViewText.h"

#include "report/DeleteHeaders.h"
#include "report/Errors.h"
#include "report/Page.h"
#include "report/SafeSave.h"

#include <QAbstractItemView>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCompleter>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStatusBar>
#include <QUrl>
#include <QVBoxLayout>

#include <exception>
#include <utility>

const char* const TmainF::kApplicationTitle = "Talvora rpt files to HTML";
const QString TmainF::kPhonePageFilter = QStringLiteral("HTML page for phones (*.html)");

namespace {

// The header area's first text: what it is for, then the terms of use.
constexpr const char* kHeaderIntro[] = {
    "This window will display the headings you wish to drop from the HTML files.",
    "",
    "A multiple page race report is example of when you may wish",
    "to show only the 1st heading in the webpage (HTML).",
    "",
    "This program is freeware: you may use it, copy it and give it away at no charge.",
    "",
    "",
    "THIS PROGRAM IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR",
    "IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY AND",
    "FITNESS FOR A PARTICULAR PURPOSE. THE WHOLE RISK AS TO THE QUALITY OF THE PAGES",
    "IT WRITES IS WITH YOU. IN NO EVENT SHALL THE AUTHORS BE LIABLE FOR ANY CLAIM,",
    "DAMAGES OR OTHER LIABILITY ARISING FROM, OUT OF OR IN CONNECTION WITH THE",
    "PROGRAM OR THE USE OF IT. CHECK EVERY PAGE BEFORE YOU PUBLISH IT.",
};

// The report view's first text: how to use the window.
constexpr const char* kReportIntro[] = {
    "Open a file and it will appear in this window.",
    "",
    "If this report has headers you would like to delete;",
    "  - In this windows scrool to the Desired headings not on page 1.",
    "  - Highlight the first line through last heading lines with the mouse (like wordpad)",
    "  - Click (Mark Headers)",
    "  - Check that the headers in the top window are correct if not remark them.",
    "  - Click (Delete Headers) to delete the currently marked headers.",
    "  - Save the file when all desired headers are removed.",
    "",
    "If the report does not print headings on each page or you wish to keep the headers;",
    "  - Do not Highlight, Mark Headers, or Delete Headers.",
    "  - Immediately Save the file.",
    "",
};

template <std::size_t N> std::string linesText(const char* const (&lines)[N]) {
    report::LineList list;
    for (const char* line : lines) {
        list.append(line);
    }
    return list.text();
}

// "Crystal" where installed; otherwise the desktop's fixed-pitch font, since reports
// are aligned in columns.
QFont reportFont() {
    QFont font = QFontDatabase::families().contains(QStringLiteral("Crystal"))
                     ? QFont(QStringLiteral("Crystal"))
                     : QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(16);
    font.setStyleHint(QFont::TypeWriter);
    return font;
}

QPlainTextEdit* textArea(QWidget* parent, const QRect& geometry, const QString& hint) {
    auto* area = new QPlainTextEdit(parent);
    area->setGeometry(geometry);
    area->setLineWrapMode(QPlainTextEdit::NoWrap);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area->setTabChangesFocus(true);
    area->setFont(reportFont());
    area->setTabStopDistance(8 * QFontMetricsF(area->font()).horizontalAdvance(u' '));
    area->setToolTip(hint);
    area->setAcceptDrops(false);
    return area;
}

} // namespace

TmainF::TmainF(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("mainF"));
    setWindowTitle(QStringLiteral("Create HTML for the Talvora report."));
    setWindowIcon(app::windowIcon());
    // Drops land on the window, not in the text areas: a dropped file is a report to
    // open, never text to paste.
    setAcceptDrops(true);
    buildLayout();
    buildMenu();
    buildDialogs();
    InputFileName.clear();
    FormCreate();

    // The client area below the menu bar is 720 x 484, the status line its last 19.
    const int statusHeight = std::max(19, StatusBar1->sizeHint().height());
    resize(720, MainMenu1->sizeHint().height() + 465 + statusHeight);
    if (const QScreen* desktop = screen()) {
        QRect frame(QPoint(0, 0), size());
        frame.moveCenter(desktop->availableGeometry().center());
        move(frame.topLeft());
    }
}

TmainF::~TmainF() {
    // The view must not outlive the list it draws from.
    DisplayFile->setLines(nullptr);
}

void TmainF::buildLayout() {
    auto* client = new QWidget(this);
    client->setToolTip(QStringLiteral("Talvora To HTML"));
    setCentralWidget(client);

    // The designed client area is 720 wide: the areas stand 8 pixels from its left
    // edge, 7 from its right and 7 apart, and the report view's bottom meets the status
    // line. The header area keeps its height; the report view takes the rest.
    DisplayHeader =
        textArea(client, QRect(8, 0, 705, 185), QStringLiteral("Display the Header to be Dropped"));
    DisplayHeader->setFocusPolicy(Qt::ClickFocus);
    DisplayHeader->setFixedHeight(185);
    DisplayHeader->setAccessibleName(QStringLiteral("Marked headers"));
    setHeaderText(linesText(kHeaderIntro));

    DisplayFile = new app::ReportView(client);
    DisplayFile->setGeometry(QRect(8, 192, 705, 273));
    DisplayFile->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    DisplayFile->setAccessibleName(QStringLiteral("Report"));
    DisplayFile->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    DisplayFile->setFont(reportFont());
    DisplayFile->setToolTip(QStringLiteral("The Input File ( mark the header hear )."));
    // The window's one tab stop, so the keyboard can scroll and select in it.
    DisplayFile->setFocusPolicy(Qt::StrongFocus);
    report_.setText(linesText(kReportIntro));
    showReport();

    auto* areas = new QVBoxLayout(client);
    areas->setContentsMargins(8, 0, 7, 0);
    areas->setSpacing(7);
    areas->addWidget(DisplayHeader);
    areas->addWidget(DisplayFile, 1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(true);
    StatusBar1->setToolTip(QStringLiteral("Shows file being process & hint of next action."));
    panels_ = new app::StatusPanels(StatusBar1);
    StatusBar1->addWidget(panels_, 1);
    setStatusBar(StatusBar1);
}

void TmainF::buildMenu() {
    ImageList1 = {{1, app::menuIcon(app::Picture::Open)},
                  {3, app::menuIcon(app::Picture::SaveAs)},
                  {4, app::menuIcon(app::Picture::MarkHeaders)},
                  {6, app::menuIcon(app::Picture::Exit)},
                  {8, app::menuIcon(app::Picture::DeleteHeaders)}};

    MainFormActions = new QActionGroup(this);
    MainFormActions->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
    // Beside its Alt key, a file command has the key a desktop gives it, named in its hint.
    auto command = [this](const char* caption, int image, const char* hint,
                          void (TmainF::*handler)(), const QKeySequence& keys = {}) {
        auto* action = new QAction(ImageList1.value(image), QString::fromLatin1(caption), this);
        QString tip = QString::fromLatin1(hint);
        if (!keys.isEmpty()) {
            action->setShortcut(keys);
            tip += QStringLiteral(" (%1)").arg(keys.toString(QKeySequence::NativeText));
        }
        action->setToolTip(tip);
        connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        return action;
    };
    FileOpen = command("&Open", 1, "Open a Talvora file", &TmainF::FileOpenExecute,
                       QKeySequence(Qt::CTRL | Qt::Key_O));
    FileSaveAs = command("Save &As", 3, "Save File with NEW Name.", &TmainF::FileSaveAsExecute,
                         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    FileExit = command("E&xit", 6, "Exit Quorl", &TmainF::FileExitExecute,
                       QKeySequence(Qt::CTRL | Qt::Key_Q));
    for (QAction* action : {FileOpen, FileSaveAs, FileExit}) {
        MainFormActions->addAction(action);
    }
    Open1 = FileOpen;
    SaveAs1 = FileSaveAs;
    Exit1 = FileExit;
    MarkHeaders1 = command("&Mark Headers", 4, "Mark Selected Headers", &TmainF::MarkHeaders1Click);
    DeleteHeaders1 =
        command("&Delete Headers", 8, "Delete the Marked Headers", &TmainF::DeleteHeaders1Click);

    MainMenu1 = new app::CommandBar(this);
    auto* style = new app::MenuBarStyle();
    style->setParent(MainMenu1);
    MainMenu1->setStyle(style);
    for (QAction* item : {Open1, SaveAs1, Exit1, MarkHeaders1, DeleteHeaders1}) {
        MainMenu1->addAction(item);
    }
    setMenuBar(MainMenu1);
}

void TmainF::buildDialogs() {
    // Qt's own dialogs: their name filters ignore letter case, so "WEEK12.RPT" shows
    // under "Talvora (*.rpt)", which a desktop's dialog may not do.
    OpenDialog1 = new QFileDialog(this);
    OpenDialog1->setOption(QFileDialog::DontUseNativeDialog);
    OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
    OpenDialog1->setFileMode(QFileDialog::ExistingFile);
    OpenDialog1->setNameFilters(
        {QStringLiteral("Talvora (*.rpt)"), QStringLiteral("All files (*)")});

    SaveDialog1 = new QFileDialog(this);
    SaveDialog1->setOption(QFileDialog::DontUseNativeDialog);
    SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog1->setFileMode(QFileDialog::AnyFile);
    SaveDialog1->setDefaultSuffix(QStringLiteral("html"));
    SaveDialog1->setNameFilters({QStringLiteral("HTML Output (*.html)"), kPhonePageFilter,
                                 QStringLiteral("All files (*)")});
}

void TmainF::FormCreate() {
    setStatus(QString(), QStringLiteral(" Open A Talvora report file"));
}

QString TmainF::statusText(int panel) const {
    return panels_->panel(panel)->text();
}

std::string TmainF::reportText() const {
    return DisplayFile->text();
}

std::string TmainF::headerText() const {
    return app::fromViewText(DisplayHeader->document()->toRawText(), report_.encoding());
}

void TmainF::setStatus(const QString& path, const QString& hint) {
    panels_->panel(0)->setText(path);
    panels_->panel(1)->setText(hint);
}

void TmainF::showReport() {
    DisplayFile->setLines(&report_);
}

void TmainF::setHeaderText(const std::string& bytes) {
    DisplayHeader->setPlainText(app::toViewText(bytes, report_.encoding()));
}

void TmainF::run(const std::function<void()>& command) {
    try {
        command();
    } catch (const std::exception& e) {
        showError(app::errorBoxText(e.what()));
    } catch (...) {
        showError(app::errorBoxText("Unknown error"));
    }
}

void TmainF::FileOpenExecute() {
    run([this] {
        clearFileName(*OpenDialog1);
        const std::optional<QString> chosen = execFileDialog(*OpenDialog1);
        if (chosen) {
            loadReport(*chosen);
        }
    });
}

void TmainF::OpenReport(const QString& path) {
    run([this, &path] { loadReport(path); });
}

void TmainF::loadReport(const QString& path) {
    const app::BusyCursor busy;
    // Load first: a file that cannot be read must not cost the report in hand or a
    // header block already marked.
    report::LineList loaded;
    const report::Loaded how = loaded.loadFromFile(app::toPath(path), TextCapacity);
    if (report_.count() > 0) {
        DisplayHeader->clear();
    }
    report_ = std::move(loaded);
    showReport();
    InputFileName = path;
    setStatus(path, QStringLiteral("Mark headers or Save As"));
    if (how.nul) {
        showInformation(app::errorBoxText(report::nulCutMessage(app::toPath(path), *how.nul)));
    }
}

namespace {

// The one local file a drop carries, or nothing: several files, text or links are not
// a report.
std::optional<QString> droppedFile(const QMimeData* mime) {
    if (!mime || !mime->hasUrls() || mime->urls().size() != 1 ||
        !mime->urls().front().isLocalFile()) {
        return std::nullopt;
    }
    const QString path = mime->urls().front().toLocalFile();
    if (QFileInfo(path).isDir()) {
        return std::nullopt;
    }
    return path;
}

} // namespace

void TmainF::dragEnterEvent(QDragEnterEvent* event) {
    if (droppedFile(event->mimeData())) {
        event->acceptProposedAction();
    }
}

void TmainF::dropEvent(QDropEvent* event) {
    if (const std::optional<QString> path = droppedFile(event->mimeData())) {
        event->acceptProposedAction();
        OpenReport(*path);
    }
}

void TmainF::MarkHeaders1Click() {
    run([this] {
        DisplayHeader->clear();
        // The selection's exact bytes as characters, one to one, so that the heading
        // still matches once it comes back out of the header area.
        QClipboard* clipboard = QGuiApplication::clipboard();
        DisplayFile->copy();
        DisplayHeader->setPlainText(clipboard->text());
        setStatus(InputFileName, QStringLiteral("If OK [Delete Headers] or re-select"));
    });
}

void TmainF::DeleteHeaders1Click() {
    run([this] {
        const app::BusyCursor busy;
        const report::LineList header(headerText());
        const std::size_t lines = report_.count();
        const std::size_t h = report::DeleteHeaders(report_, header);
        const bool removed = report_.count() != lines;
        if (removed) {
            DisplayFile->linesChanged();
        }
        // A heading found nowhere must not read as done: page 1 often prints its own a
        // little differently, and the user marks a later page's instead.
        setStatus(InputFileName,
                  h == 0    ? QStringLiteral("Headers must be Marked to Delete")
                  : removed ? QStringLiteral("Mark additional Headers or Save As")
                            : QStringLiteral(
                                  "No copy of the marked headers found below line 14 - re-select"));
    });
}

void TmainF::FileSaveAsExecute() {
    run([this] {
        // Proposed: the report's name with "html" for its extension, in its folder.
        if (InputFileName.contains(u'/')) {
            SaveDialog1->setDirectory(QFileInfo(InputFileName).absolutePath());
        }
        const std::string input = app::toPath(InputFileName);
        SaveDialog1->selectFile(app::fromPath(report::DefaultPageName(input)));
        const std::optional<QString> chosen = execFileDialog(*SaveDialog1);
        if (!chosen) {
            return;
        }
        const app::BusyCursor busy;
        // Agreeing to replace "the existing file" must not cost the report its only copy.
        if (report::PageWouldReplaceReport(app::toPath(*chosen), input)) {
            throw report::ReportError("The page cannot replace the report " + app::toPath(*chosen));
        }
        // The page goes out as it is made, straight from the report's text, as rpt2html
        // writes it: when the page cannot be written the report stays as it was, and the
        // next Save As frames it once.
        const report::PageTemplate* frame = nullptr;
        std::string title;
        if (SaveDialog1->selectedNameFilter() == kPhonePageFilter) {
            frame = &report::PageTemplate::modern();
            title = report::PageTitle(report::LineList(headerText(), report_.encoding()), report_);
        }
        report::writeFileAtomically(app::toPath(*chosen), [&](report::BlockWriter& out) {
            report::WritePage(report_, frame, title,
                              [&out](std::string_view bytes) { out.put(bytes); });
        });
        setStatus(*chosen, QStringLiteral("HTML saved - Open a new file or Exit."));
        report_.clear();
        showReport();
        DisplayHeader->clear();
    });
}

void TmainF::FileExitExecute() {
    run([this] { close(); });
}

std::optional<QString> TmainF::execFileDialog(QFileDialog& dialog) {
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // The file name's completion list is a window of its own that can outlive the
    // dialog and go on taking the keys; it closes with the dialog, and the keys come
    // back to the window.
    for (const QCompleter* completer : dialog.findChildren<QCompleter*>()) {
        completer->popup()->hide();
    }
    activateWindow();
    if (accepted && !dialog.selectedFiles().isEmpty()) {
        return dialog.selectedFiles().constFirst();
    }
    return std::nullopt;
}

void TmainF::clearFileName(QFileDialog& dialog) {
    // selectFile() cannot empty the name: the dialog keeps the last one typed or picked,
    // and Return would take it again.
    if (auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
        name->clear();
    }
    for (const QAbstractItemView* files : dialog.findChildren<QAbstractItemView*>()) {
        if (files->selectionModel()) {
            files->selectionModel()->clearSelection();
        }
    }
}

void TmainF::showInformation(const QString& text) {
    QMessageBox box(QMessageBox::Information, QString::fromLatin1(kApplicationTitle), text,
                    QMessageBox::Ok, this);
    box.exec();
}

void TmainF::showError(const QString& text) {
    QMessageBox box(QMessageBox::Critical, QString::fromLatin1(kApplicationTitle), text,
                    QMessageBox::Ok, this);
    box.exec();
}
