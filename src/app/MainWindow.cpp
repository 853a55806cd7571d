#include "app/MainWindow.h"

#include "app/BusyCursor.h"
#include "app/CommandBar.h"
#include "app/ErrorText.h"
#include "app/Focus.h"
#include "app/Help.h"
#include "app/Icons.h"
#include "app/MenuBarStyle.h"
#include "app/PathText.h"
#include "app/ReportView.h"
#include "app/StatusPanels.h"
#include "app/ViewText.h"

#include "report/Conversion.h"
#include "report/Page.h"
#include "report/Removal.h"
#include "system/Descriptors.h"
#include "system/Errors.h"
#include "system/SafeSave.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCompleter>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QStatusBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <string_view>
#include <system_error>
#include <utility>

const char* const MainWindow::kApplicationTitle = "Talvora rpt files to HTML";
const char* const MainWindow::kSettingsName = "talvora2html";

QString MainWindow::phonePageFilter() {
    return tr("HTML page for phones (*.html)");
}

namespace {

// The header area's first text: what it is for, then the terms of use.
constexpr const char* kHeaderIntro[] = {
    QT_TRANSLATE_NOOP(
        "MainWindow",
        "This window will display the headings you wish to drop from the HTML files."),
    "",
    QT_TRANSLATE_NOOP("MainWindow", "A multiple page race report is example of when you may wish"),
    QT_TRANSLATE_NOOP("MainWindow", "to show only the 1st heading in the webpage (HTML)."),
    "",
    app::kFreeware,
    "",
    "",
    app::kDisclaimer[0],
    app::kDisclaimer[1],
    app::kDisclaimer[2],
    app::kDisclaimer[3],
    app::kDisclaimer[4],
    app::kDisclaimer[5],
};

// The report view's first text: how to use the window, Find Headers first, then the
// marking by hand. Its misspellings are the program's own, kept as every user has known
// them.
constexpr const char* kReportIntro[] = {
    QT_TRANSLATE_NOOP("MainWindow", "Open a file and it will appear in this window."),
    "",
    QT_TRANSLATE_NOOP("MainWindow", "If this report prints its headings on every page;"),
    QT_TRANSLATE_NOOP("MainWindow", "  - Click (Find Headers): the headings of every page after "
                                    "the first are deleted."),
    QT_TRANSLATE_NOOP("MainWindow",
                      "  - Check the report (Undo puts them back), then Save the file."),
    "",
    QT_TRANSLATE_NOOP("MainWindow", "If Find Headers finds none, or to delete other headers;"),
    QT_TRANSLATE_NOOP("MainWindow",
                      "  - In this windows scrool to the Desired headings not on page 1."),
    QT_TRANSLATE_NOOP(
        "MainWindow",
        "  - Highlight the first line through last heading lines with the mouse (like wordpad)"),
    QT_TRANSLATE_NOOP("MainWindow", "  - Click (Mark Headers)"),
    QT_TRANSLATE_NOOP(
        "MainWindow",
        "  - Check that the headers in the top window are correct if not remark them."),
    QT_TRANSLATE_NOOP("MainWindow",
                      "  - Click (Delete Headers) to delete the currently marked headers."),
    QT_TRANSLATE_NOOP("MainWindow", "  - Save the file when all desired headers are removed."),
    "",
    QT_TRANSLATE_NOOP(
        "MainWindow",
        "If the report does not print headings on each page or you wish to keep the headers;"),
    QT_TRANSLATE_NOOP("MainWindow", "  - Do not Highlight, Mark Headers, or Delete Headers."),
    QT_TRANSLATE_NOOP("MainWindow", "  - Immediately Save the file."),
    "",
};

// Whether a report shows no sign of a second page: no form feed, and none of its first
// three lines that are not blank (its title) printed again further down. Asked only when
// the finder found no heading, to tell a one-page report from one to mark by hand.
bool printsOnePage(const report::LineList& report) {
    if (report.text().find('\f') != std::string::npos) {
        return false;
    }
    auto trimmed = [](std::string_view line) {
        const std::size_t first = line.find_first_not_of(" \t");
        return first == std::string_view::npos
                   ? std::string_view()
                   : line.substr(first, line.find_last_not_of(" \t") - first + 1);
    };
    std::vector<std::string_view> title;
    std::size_t i = 0;
    for (; i < report.count() && title.size() < 3; ++i) {
        if (const std::string_view line = trimmed(report.fullLine(i)); !line.empty()) {
            title.push_back(line);
        }
    }
    for (; i < report.count(); ++i) {
        const std::string_view line = trimmed(report.fullLine(i));
        if (!line.empty() && std::find(title.begin(), title.end(), line) != title.end()) {
            return false;
        }
    }
    return true;
}

// The lines, translated, each with its break, as line-list bytes.
template <std::size_t N> std::string linesText(const char* const (&lines)[N]) {
    report::LineList list;
    for (const char* line : lines) {
        list.append(
            app::fromViewText(*line ? QCoreApplication::translate("MainWindow", line) : QString()));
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

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(tr("Create HTML for the Talvora report."));
    setWindowIcon(app::windowIcon());
    // Drops land on the window, not in the text areas: a dropped file is a report to
    // open, never text to paste.
    setAcceptDrops(true);
    createAreas();
    createActions();
    createCommandBar();
    createStatusBar();
    createDialogs();
    setStatus(QString(), tr(" Open A Talvora report file"));

    // The client area below the menu bar is 720 x 484, the status line its last 19.
    const int statusHeight = std::max(19, statusBar()->sizeHint().height());
    // Wide enough for every command on the bar, else as designed. The bar places only
    // the commands that fit its width, so it is measured laid out wide enough for all.
    QMenuBar* bar = menuBar();
    bar->resize(4000, bar->sizeHint().height());
    const QWidget* corner = bar->cornerWidget(Qt::TopRightCorner);
    const int barWidth = bar->actionGeometry(bar->actions().constLast()).right() + 1 +
                         (corner ? corner->sizeHint().width() : 0) + 8;
    resize(std::max(720, barWidth), bar->sizeHint().height() + 465 + statusHeight);
    if (const QScreen* desktop = screen()) {
        QRect frame(QPoint(0, 0), size());
        frame.moveCenter(desktop->availableGeometry().center());
        move(frame.topLeft());
    }
    readSettings();
    updateCommands();
}

MainWindow::~MainWindow() {
    // The view must not outlive the list it draws from.
    reportView_->setLines(nullptr);
}

void MainWindow::createAreas() {
    auto* client = new QWidget(this);
    client->setToolTip(tr("Talvora To HTML"));
    setCentralWidget(client);

    // The designed client area is 720 wide: the areas stand 8 pixels from its left
    // edge, 7 from its right and 7 apart, and the report view's bottom meets the status
    // line. The header area keeps its height; the report view takes the rest.
    headerArea_ = textArea(client, QRect(8, 0, 705, 185), tr("Display the Header to be Dropped"));
    headerArea_->setObjectName(QStringLiteral("headerArea"));
    // Tab and Shift+Tab go between the two areas, so the header can be corrected by hand
    // without a mouse.
    headerArea_->setFocusPolicy(Qt::StrongFocus);
    headerArea_->setFixedHeight(185);
    headerArea_->setAccessibleName(tr("Marked headers"));
    setHeaderText(linesText(kHeaderIntro));

    reportView_ = new app::ReportView(client);
    reportView_->setObjectName(QStringLiteral("reportView"));
    reportView_->setGeometry(QRect(8, 192, 705, 273));
    reportView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    reportView_->setAccessibleName(tr("Report"));
    reportView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    reportView_->setFont(reportFont());
    reportView_->setToolTip(tr("The Input File ( mark the header hear )."));
    reportView_->setFocusPolicy(Qt::StrongFocus);
    conversion_ = report::Conversion(report::LineList(linesText(kReportIntro)));
    showReport();

    auto* areas = new QVBoxLayout(client);
    areas->setContentsMargins(8, 0, 7, 0);
    areas->setSpacing(7);
    areas->addWidget(headerArea_);
    areas->addWidget(reportView_, 1);
    setTabOrder(reportView_, headerArea_);
}

namespace {

// The desktop's own keys for a command, or ours where it has none (Windows gives Save As
// and Quit no key).
QList<QKeySequence> standardKeys(QKeySequence::StandardKey key, const QKeySequence& otherwise) {
    QList<QKeySequence> keys = QKeySequence::keyBindings(key);
    if (keys.isEmpty()) {
        keys << otherwise;
    }
    return keys;
}

} // namespace

void MainWindow::createActions() {
    // Beside its Alt key, a file command has the key a desktop gives it, named in its hint.
    auto action = [this](const QString& caption, app::Picture picture, const QString& hint,
                         const char* name, const QList<QKeySequence>& keys = {}) {
        auto* act = new QAction(app::menuIcon(picture), caption, this);
        act->setObjectName(QString::fromLatin1(name));
        QString tip = hint;
        if (!keys.isEmpty()) {
            act->setShortcuts(keys);
            tip += QStringLiteral(" (%1)").arg(keys.front().toString(QKeySequence::NativeText));
        }
        act->setToolTip(tip);
        return act;
    };

    openAct_ = action(tr("&Open"), app::Picture::Open, tr("Open a Talvora file"), "openAction",
                      standardKeys(QKeySequence::Open, QKeySequence(Qt::CTRL | Qt::Key_O)));
    connect(openAct_, &QAction::triggered, this, &MainWindow::open);

    saveAsAct_ =
        action(tr("Save &As"), app::Picture::SaveAs, tr("Save File with NEW Name."), "saveAsAction",
               standardKeys(QKeySequence::SaveAs, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)));
    connect(saveAsAct_, &QAction::triggered, this, &MainWindow::saveAs);

    exitAct_ = action(tr("E&xit"), app::Picture::Exit, tr("Exit Quorl"), "exitAction",
                      standardKeys(QKeySequence::Quit, QKeySequence(Qt::CTRL | Qt::Key_Q)));
    connect(exitAct_, &QAction::triggered, this, &QWidget::close);

    markHeadersAct_ = action(tr("&Mark Headers"), app::Picture::MarkHeaders,
                             tr("Mark Selected Headers"), "markHeadersAction");
    connect(markHeadersAct_, &QAction::triggered, this, &MainWindow::markHeaders);

    deleteHeadersAct_ = action(tr("&Delete Headers"), app::Picture::DeleteHeaders,
                               tr("Delete the Marked Headers"), "deleteHeadersAction");
    connect(deleteHeadersAct_, &QAction::triggered, this, &MainWindow::deleteHeaders);

    findHeadersAct_ = action(tr("&Find Headers"), app::Picture::FindHeaders,
                             tr("Find the page headings of every page after the first and "
                                "delete them"),
                             "findHeadersAction");
    connect(findHeadersAct_, &QAction::triggered, this, &MainWindow::findHeaders);

    // Ctrl+Z reaches it from the report view; the header area takes Ctrl+Z for its own
    // typing, and Alt+U still undoes a removal from there.
    undoAct_ =
        action(tr("&Undo"), app::Picture::Undo,
               tr("Put back what the last Delete Headers or Find Headers removed"), "undoAction",
               standardKeys(QKeySequence::Undo, QKeySequence(Qt::CTRL | Qt::Key_Z)));
    undoAct_->setEnabled(false);
    connect(undoAct_, &QAction::triggered, this, &MainWindow::undo);

    showPageAct_ = action(tr("&Show Page"), app::Picture::ShowPage,
                          tr("Show the page last saved in the web browser"), "showPageAction");
    connect(showPageAct_, &QAction::triggered, this, &MainWindow::showPage);

    helpAct_ = new QAction(QIcon::fromTheme(QStringLiteral("help-contents")),
                           tr("Talvora to HTML &Help"), this);
    helpAct_->setObjectName(QStringLiteral("helpAction"));
    helpAct_->setShortcuts(standardKeys(QKeySequence::HelpContents, QKeySequence(Qt::Key_F1)));
    connect(helpAct_, &QAction::triggered, this, &MainWindow::showHelp);
    // The key works wherever the keyboard is in the window, not only from the menu.
    addAction(helpAct_);

    aboutAct_ = new QAction(windowIcon(), tr("&About Talvora to HTML"), this);
    aboutAct_->setObjectName(QStringLiteral("aboutAction"));
    connect(aboutAct_, &QAction::triggered, this, &MainWindow::about);
}

void MainWindow::createCommandBar() {
    auto* bar = new app::CommandBar(this);
    bar->setObjectName(QStringLiteral("commandBar"));
    auto* style = new app::MenuBarStyle();
    style->setParent(bar);
    bar->setStyle(style);
    bar->addActions({openAct_, saveAsAct_, exitAct_, markHeadersAct_, deleteHeadersAct_,
                     findHeadersAct_, undoAct_, showPageAct_});
    // Help sits apart at the bar's end, as on a desktop, and leaves the commands as they
    // are.
    auto* helpButton = new QToolButton(bar);
    helpButton->setObjectName(QStringLiteral("helpButton"));
    helpButton->setText(tr("Help"));
    helpButton->setToolTip(tr("Help and About"));
    helpButton->setIcon(app::menuIcon(app::Picture::Help));
    helpButton->setAutoRaise(true);
    helpButton->setPopupMode(QToolButton::InstantPopup);
    // Tab stays between the two areas; F1 is the key to the help.
    helpButton->setFocusPolicy(Qt::NoFocus);
    auto* helpMenu = new QMenu(helpButton);
    helpMenu->addActions({helpAct_, aboutAct_});
    helpButton->setMenu(helpMenu);
    bar->setCornerWidget(helpButton, Qt::TopRightCorner);
    setMenuBar(bar);
    // F10 reaches the commands, as on a desktop.
    auto* toBar = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(toBar, &QShortcut::activated, this,
            [this, bar] { bar->enterFromKeyboard(reportView_); });
}

void MainWindow::createStatusBar() {
    auto* bar = new QStatusBar(this);
    bar->setSizeGripEnabled(true);
    bar->setToolTip(tr("Shows file being process & hint of next action."));
    panels_ = new app::StatusPanels(bar);
    bar->addWidget(panels_, 1);
    setStatusBar(bar);
}

void MainWindow::createDialogs() {
    // Qt's own dialogs: their name filters ignore letter case, so "WEEK12.RPT" shows
    // under "Talvora (*.rpt)", which a desktop's dialog may not do.
    openDialog_ = new QFileDialog(this);
    openDialog_->setObjectName(QStringLiteral("openDialog"));
    openDialog_->setOption(QFileDialog::DontUseNativeDialog);
    openDialog_->setAcceptMode(QFileDialog::AcceptOpen);
    openDialog_->setFileMode(QFileDialog::ExistingFile);
    openDialog_->setNameFilters({tr("Talvora (*.rpt)"), tr("All files (*)")});

    saveDialog_ = new QFileDialog(this);
    saveDialog_->setObjectName(QStringLiteral("saveDialog"));
    saveDialog_->setOption(QFileDialog::DontUseNativeDialog);
    saveDialog_->setAcceptMode(QFileDialog::AcceptSave);
    saveDialog_->setFileMode(QFileDialog::AnyFile);
    saveDialog_->setDefaultSuffix(QStringLiteral("html"));
    saveDialog_->setNameFilters(
        {tr("HTML Output (*.html)"), phonePageFilter(), tr("All files (*)")});
}

QString MainWindow::statusText(int panel) const {
    return panels_->panel(panel)->text();
}

std::string MainWindow::reportText() const {
    return reportView_->text();
}

std::string MainWindow::headerText() const {
    return app::fromViewText(headerArea_->document()->toRawText(), conversion_.encoding());
}

void MainWindow::setStatus(const QString& path, const QString& hint) {
    panels_->setTexts(path, hint);
}

bool MainWindow::canSave() const {
    // A page is never made from nothing: not before the first Open, not a second time
    // after a save, not from a report without a character.
    return inHand_ &&
           conversion_.report().text().find_first_not_of(" \t\r\n\f") != std::string::npos;
}

void MainWindow::updateCommands() {
    saveAsAct_->setEnabled(canSave());
    undoAct_->setEnabled(!removals_.empty());
    showPageAct_->setEnabled(!lastPage_.isEmpty());
    // The title names the report in hand, as an editor's names its file; a screen reader
    // names the window by it too.
    const QString caption = tr("Create HTML for the Talvora report.");
    setWindowTitle(inHand_ ? QFileInfo(reportFileName_).fileName() + QStringLiteral(" - ") + caption
                           : caption);
}

void MainWindow::showReport() {
    reportView_->setLines(&conversion_.report());
}

void MainWindow::setHeaderText(const std::string& bytes) {
    headerArea_->setPlainText(app::toViewText(bytes, conversion_.encoding()));
}

void MainWindow::run(const std::function<void()>& command) {
    try {
        command();
    } catch (const std::exception& e) {
        showError(app::errorBoxText(e.what()));
    } catch (...) {
        showError(app::errorBoxText("Unknown error"));
    }
    // Whatever the command did, the keys and a screen reader are back on the report.
    app::returnFocus(reportView_);
}

void MainWindow::open() {
    run([this] {
        clearFileName(*openDialog_);
        const std::optional<QString> chosen = execFileDialog(*openDialog_);
        if (chosen) {
            loadReport(*chosen);
        }
    });
}

void MainWindow::openReport(const QString& path) {
    run([this, &path] { loadReport(path); });
}

void MainWindow::loadReport(const QString& path) {
    const app::BusyCursor busy;
    // Load first: a file that cannot be read must not cost the report in hand or a
    // header block already marked.
    // Only what can be read without waiting: a named pipe would hold the window for ever.
    const sys::UniqueFd file = sys::openRegularFile(app::toPath(path));
    report::LineList loaded;
    const report::Loaded how = loaded.loadFromFd(file.get(), app::toPath(path), textCapacity_);
    if (conversion_.report().count() > 0) {
        headerArea_->clear();
    }
    conversion_ = report::Conversion(std::move(loaded));
    forgetRemovals();
    showReport();
    reportFileName_ = path;
    inHand_ = true;
    recentReports_.removeAll(path);
    recentReports_.prepend(path);
    while (recentReports_.size() > 10) {
        recentReports_.removeLast();
    }
    updateCommands();
    writeSettings();
    setStatus(path, tr("Mark headers or Save As"));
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

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (droppedFile(event->mimeData())) {
        event->acceptProposedAction();
    }
}

void MainWindow::dropEvent(QDropEvent* event) {
    if (const std::optional<QString> path = droppedFile(event->mimeData())) {
        event->acceptProposedAction();
        openReport(*path);
    }
}

void MainWindow::markHeaders() {
    run([this] {
        headerArea_->clear();
        // The selection's exact bytes as characters, one to one, so that the heading
        // still matches once it comes back out of the header area.
        QClipboard* clipboard = QGuiApplication::clipboard();
        reportView_->copy();
        headerArea_->setPlainText(clipboard->text());
        setStatus(reportFileName_, tr("If OK [Delete Headers] or re-select"));
    });
}

void MainWindow::deleteHeaders() {
    run([this] {
        const app::BusyCursor busy;
        conversion_.markHeading(headerText());
        const report::Removal copies = conversion_.copiesOfMarked(report::Runs::Once);
        report::Removed taken = conversion_.removeKeeping(copies);
        const std::size_t h = conversion_.markedLines();
        const bool any = !taken.pieces.empty();
        removed(std::move(taken), false, copies.copies());
        // A heading found nowhere must not read as done: page 1 often prints its own a
        // little differently, and the user marks a later page's instead.
        setStatus(reportFileName_,
                  h == 0 ? tr("Headers must be Marked to Delete")
                  : any  ? tr("Mark additional Headers or Save As")
                         : tr("No copy of the marked headers found below line 14 - re-select"));
    });
}

void MainWindow::findHeaders() {
    run([this] {
        const app::BusyCursor busy;
        // The finder and the removal of rpt2html --auto-header, so that Save As writes its
        // page.
        const std::optional<report::Conversion::Found> found = conversion_.findHeading();
        if (!found) {
            setStatus(reportFileName_,
                      printsOnePage(conversion_.report())
                          ? tr("Only one page: no later headings to delete - Save As")
                          : tr("No page heading found - mark the headers by hand"));
            return;
        }
        report::Removed taken = conversion_.removeKeeping(found->removal);
        // Page 2's copy of what went, so that the user sees what was taken; while the
        // header area holds it, the page keeps the heading found.
        setHeaderText(report::Conversion::takenFromPage2(found->furniture, taken));
        conversion_.showsFoundAs(headerText());
        const std::size_t pages = found->furniture.copies.size();
        removed(std::move(taken), true, pages);
        setStatus(reportFileName_,
                  pages == 1
                      ? tr("Deleted the headings of 1 later page - Save As, or Undo")
                      : tr("Deleted the headings of %1 later pages - Save As, or Undo").arg(pages));
    });
}

void MainWindow::undo() {
    run([this] {
        if (removals_.empty()) {
            return;
        }
        const app::BusyCursor busy;
        const Step step = std::move(removals_.back());
        removals_.pop_back();
        conversion_.putBack(step.taken);
        if (step.found) {
            // The headings found are back: the page is no longer the one Find Headers made.
            conversion_.forgetFoundHeading();
        }
        updateCommands();
        reportView_->linesChanged();
        const std::size_t n = step.copies;
        setStatus(reportFileName_,
                  step.found
                      ? (n == 1 ? tr("Put back the headings of 1 page - Find Headers, Mark "
                                     "Headers or Save As")
                                : tr("Put back the headings of %1 pages - Find Headers, Mark "
                                     "Headers or Save As")
                                      .arg(n))
                      : (n == 1 ? tr("Put back 1 copy of the marked headers - Delete Headers, "
                                     "Mark Headers or Save As")
                                : tr("Put back %1 copies of the marked headers - Delete "
                                     "Headers, Mark Headers or Save As")
                                      .arg(n)));
    });
}

void MainWindow::removed(report::Removed taken, bool found, std::size_t copies) {
    if (taken.pieces.empty()) {
        return;
    }
    // The reader is told what went, and the caret moves to the line after the first copy.
    reportView_->linesRemoved(taken);
    removals_.push_back(Step{std::move(taken), found, copies});
    updateCommands();
}

void MainWindow::forgetRemovals() {
    removals_.clear();
    updateCommands();
}

void MainWindow::saveAs() {
    savePage();
}

bool MainWindow::savePage() {
    bool saved = false;
    run([this, &saved] {
        if (!canSave()) {
            // Reached with the command off (a key held over from before, a script): no
            // page is made from nothing.
            setStatus(statusText(0), tr("Nothing to save - Open a Talvora report file"));
            return;
        }
        // Proposed: the report's name with "html" for its extension, in the folder pages
        // went to last, else in the report's own.
        const std::string input = app::toPath(reportFileName_);
        const QString proposed = app::fromPath(sys::DefaultPageName(input));
        if (QFileInfo(pageFolder_).isDir()) {
            saveDialog_->setDirectory(pageFolder_);
            saveDialog_->selectFile(QDir(pageFolder_).filePath(QFileInfo(proposed).fileName()));
        } else {
            if (reportFileName_.contains(u'/')) {
                saveDialog_->setDirectory(QFileInfo(reportFileName_).absolutePath());
            }
            saveDialog_->selectFile(proposed);
        }
        const std::optional<QString> chosen = execFileDialog(*saveDialog_);
        if (!chosen) {
            return;
        }
        const app::BusyCursor busy;
        // Agreeing to replace "the existing file" must not cost the report its only copy.
        if (sys::PageWouldReplaceReport(app::toPath(*chosen), input)) {
            throw sys::ReportError("The page cannot replace the report " + app::toPath(*chosen));
        }
        // The page goes out as it is made, straight from the report's text, as rpt2html
        // writes it: when the page cannot be written the report stays as it was, and the
        // next Save As frames it once. The heading is the one in the header area.
        conversion_.markHeading(headerText());
        conversion_.setFrame(saveDialog_->selectedNameFilter() == phonePageFilter()
                                 ? &report::PageTemplate::modern()
                                 : nullptr);
        sys::writeFileAtomically(app::toPath(*chosen),
                                 [this](sys::BlockWriter& out) { conversion_.writePage(out); });
        lastPage_ = *chosen;
        pageFolder_ = QFileInfo(*chosen).absolutePath();
        inHand_ = false;
        conversion_ = report::Conversion(report::LineList({}, conversion_.encoding()));
        forgetRemovals();
        showReport();
        headerArea_->clear();
        writeSettings();
        setStatus(*chosen, tr("HTML saved - Show Page to view it, Open a new file or Exit."));
        saved = true;
    });
    return saved;
}

void MainWindow::showPage() {
    run([this] {
        if (lastPage_.isEmpty()) {
            return;
        }
        if (!QFileInfo(lastPage_).isFile()) {
            const std::string page = app::toPath(lastPage_);
            throw sys::EFOpenError(page,
                                   std::make_error_code(std::errc::no_such_file_or_directory));
        }
        if (!showInBrowser(QUrl::fromLocalFile(lastPage_))) {
            const std::string page = app::toPath(lastPage_);
            throw sys::ReportError("No web browser could show the page " + page, page);
        }
    });
}

bool MainWindow::showInBrowser(const QUrl& page) {
    return QDesktopServices::openUrl(page);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!mayClose()) {
        event->ignore();
        return;
    }
    writeSettings();
    event->accept();
}

bool MainWindow::mayClose() {
    if (removals_.empty()) {
        return true;
    }
    QMessageBox box(QMessageBox::Question, QString::fromLatin1(kApplicationTitle),
                    tr("Save the page before closing?"),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
    box.setObjectName(QStringLiteral("closePrompt"));
    box.setInformativeText(tr("The headings deleted from %1 are in no page yet.")
                               .arg(QFileInfo(reportFileName_).fileName()));
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Save:
        return savePage();
    case QMessageBox::Discard:
        return true;
    default:
        return false;
    }
}

void MainWindow::showHelp() {
    if (!help_) {
        help_ = app::helpDialog(this);
        connect(help_->findChild<QAbstractButton*>(QStringLiteral("aboutButton")),
                &QAbstractButton::clicked, this, &MainWindow::about);
    }
    help_->show();
    help_->raise();
    help_->activateWindow();
}

void MainWindow::about() {
    QMessageBox box(QMessageBox::NoIcon, tr("About Talvora to HTML"), app::aboutText(),
                    QMessageBox::Ok,
                    QApplication::activeModalWidget() ? QApplication::activeModalWidget() : this);
    box.setObjectName(QStringLiteral("aboutBox"));
    box.setIconPixmap(windowIcon().pixmap(64, 64));
    box.setTextFormat(Qt::RichText);
    box.exec();
}

QSettings MainWindow::settings() {
    // A file of its own on every system, so that a broken one can be told and ignored.
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QString::fromLatin1(kSettingsName),
                     QString::fromLatin1(kSettingsName));
}

namespace {

// The folders of the reports, each once, in their order: the Open dialog's history.
QStringList foldersOf(const QStringList& files) {
    QStringList folders;
    for (const QString& file : files) {
        const QString folder = QFileInfo(file).absolutePath();
        if (!folders.contains(folder) && QFileInfo(folder).isDir()) {
            folders << folder;
        }
    }
    return folders;
}

} // namespace

void MainWindow::readSettings() {
    const QSettings kept = settings();
    // A file that cannot be read as settings is left alone: the window starts as new.
    if (kept.status() != QSettings::NoError) {
        return;
    }
    // Each value is taken only when it is of its kind; anything else keeps the default.
    restoreGeometry(kept.value(QStringLiteral("window/geometry")).toByteArray());
    const QString openFolder = kept.value(QStringLiteral("open/folder")).toString();
    if (!openFolder.isEmpty() && QFileInfo(openFolder).isDir()) {
        openDialog_->setDirectory(openFolder);
    }
    for (const QString& file : kept.value(QStringLiteral("open/recent")).toStringList()) {
        if (!file.isEmpty() && recentReports_.size() < 10) {
            recentReports_ << file;
        }
    }
    openDialog_->setHistory(foldersOf(recentReports_));
    const QString pageFolder = kept.value(QStringLiteral("saveAs/folder")).toString();
    if (!pageFolder.isEmpty() && QFileInfo(pageFolder).isDir()) {
        pageFolder_ = pageFolder;
    }
    const QString fileType = kept.value(QStringLiteral("saveAs/fileType")).toString();
    if (saveDialog_->nameFilters().contains(fileType)) {
        saveDialog_->selectNameFilter(fileType);
    }
}

void MainWindow::writeSettings() const {
    QSettings kept = settings();
    if (kept.status() != QSettings::NoError) {
        return;
    }
    kept.setValue(QStringLiteral("window/geometry"), saveGeometry());
    if (!recentReports_.isEmpty()) {
        kept.setValue(QStringLiteral("open/folder"),
                      QFileInfo(recentReports_.constFirst()).absolutePath());
    }
    kept.setValue(QStringLiteral("open/recent"), recentReports_);
    openDialog_->setHistory(foldersOf(recentReports_));
    if (!pageFolder_.isEmpty()) {
        kept.setValue(QStringLiteral("saveAs/folder"), pageFolder_);
    }
    kept.setValue(QStringLiteral("saveAs/fileType"), saveDialog_->selectedNameFilter());
}

std::optional<QString> MainWindow::execFileDialog(QFileDialog& dialog) {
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

void MainWindow::clearFileName(QFileDialog& dialog) {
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

void MainWindow::showInformation(const QString& text) {
    QMessageBox box(QMessageBox::Information, QString::fromLatin1(kApplicationTitle), text,
                    QMessageBox::Ok, this);
    box.exec();
}

void MainWindow::showError(const QString& text) {
    QMessageBox box(QMessageBox::Critical, QString::fromLatin1(kApplicationTitle), text,
                    QMessageBox::Ok, this);
    box.exec();
}
