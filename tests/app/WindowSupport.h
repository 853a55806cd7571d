#pragma once

// The window as the window's tests drive it: its dialogs answered from a queue, its
// error boxes collected, its parts found by name; reports made of pages under a heading.

#include "app/MainWindow.h"
#include "app/ReportView.h"

#include "report/LineList.h"
#include "report/Page.h"
#include "support/PageModel.h"
#include "support/Removals.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

// What the window remembers goes to a folder of the test's own, never to the user's:
// a fresh one for each window, or `shared` when a test follows the window across runs.
class WindowSettings {
  public:
    static inline QString shared;

    WindowSettings() {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                           shared.isEmpty() ? own_.path() : shared);
    }
    // The file the window keeps its settings in.
    static QString file(const QString& folder) {
        return folder + QStringLiteral("/talvora2html/talvora2html.ini");
    }

  private:
    QTemporaryDir own_;
};

// The window with its dialogs answered from a queue, its error boxes collected and the
// pages it shows in the browser listed.
class Window : private WindowSettings, public MainWindow {
  public:
    QList<QUrl> shownInBrowser;
    bool browserStarts = true;

    std::deque<std::optional<QString>> answers; // nullopt: the user cancels
    QStringList errors;
    std::function<void()> afterChoosing; // runs once the user has chosen, before loading
    QString proposedFolder;
    QStringList proposedFiles;
    QStringList openNames; // the file name each Open's dialog proposed
    int dialogs = 0;
    // Runs the real dialog, which the test then answers.
    bool realDialogs = false;

  protected:
    std::optional<QString> execFileDialog(QFileDialog& dialog) override {
        ++dialogs;
        if (realDialogs) {
            return MainWindow::execFileDialog(dialog);
        }
        if (dialog.acceptMode() == QFileDialog::AcceptSave) {
            proposedFolder = dialog.directory().absolutePath();
            proposedFiles = dialog.selectedFiles();
            return next();
        }
        const auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        openNames << (name ? name->text() : QStringLiteral("<no name field>"));
        std::optional<QString> answer = next();
        if (afterChoosing) {
            afterChoosing();
        }
        return answer;
    }
    void showError(const QString& text) override { errors << text; }
    void showInformation(const QString& text) override { informations << text; }
    bool showInBrowser(const QUrl& page) override {
        shownInBrowser << page;
        return browserStarts;
    }

  public:
    QStringList informations;

    // The window's parts, found as a test finds them, by name.
    QAction* action(const char* name) const {
        auto* found = findChild<QAction*>(QString::fromLatin1(name) + QStringLiteral("Action"));
        Q_ASSERT(found);
        return found;
    }
    // Runs a command as its key or its place on the bar does.
    void trigger(const char* name) const { action(name)->trigger(); }
    app::ReportView* reportView() const { return findChild<app::ReportView*>(); }
    QPlainTextEdit* headerArea() const {
        return findChild<QPlainTextEdit*>(QStringLiteral("headerArea"));
    }
    QFileDialog* openDialog() const {
        return findChild<QFileDialog*>(QStringLiteral("openDialog"));
    }
    QFileDialog* saveDialog() const {
        return findChild<QFileDialog*>(QStringLiteral("saveDialog"));
    }

  private:
    std::optional<QString> next() {
        if (answers.empty()) {
            return std::nullopt;
        }
        std::optional<QString> answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

// Answers the next message box as soon as it shows: `answer` reads it and presses one of
// its buttons. With an owner, stops looking when the owner goes.
inline void whenABoxShows(const std::function<void(QMessageBox&)>& answer,
                          QObject* owner = nullptr) {
    auto* poll = new QTimer(owner);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            answer(*box);
        }
    });
    poll->start(10);
}

inline const std::string kHeading = "                 HARBOR LIGHTS 10K\r\n"
                                    "Place Name                    Age S Time\r\n"
                                    "===== ======================= === = =======\r\n";

// Pages of rows, each page under the same heading.
inline std::string makeReport(int pages, int rowsPerPage, const std::string& heading = kHeading) {
    std::string text;
    int place = 1;
    for (int p = 0; p < pages; ++p) {
        text += heading;
        for (int r = 0; r < rowsPerPage; ++r, ++place) {
            text += QStringLiteral("%1 Runner Number %2").arg(place, 5).arg(place).toStdString();
            text += "\r\n";
        }
    }
    return text;
}

// A report of printed pages of 60 rows: each later page starts with the page number,
// a blank line, the heading and a blank line, as page 1 prints them at its top.
inline std::string pagedReport(int pages) {
    std::string text;
    int place = 1;
    for (int p = 0; p < pages; ++p) {
        if (p > 0) {
            text += QStringLiteral("- %1 -\r\n\r\n").arg(p + 1).toStdString();
        }
        text += kHeading + "\r\n";
        for (int r = 0; r < 60; ++r, ++place) {
            text += QStringLiteral("%1 Runner Number %2").arg(place, 5).arg(place).toStdString();
            text += "\r\n";
        }
    }
    return text;
}

inline std::size_t countOf(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

inline std::string readBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return "<unreadable>";
    }
    return f.readAll().toStdString();
}

// Writes a file a test needs. A failure fails the test and ends it: QVERIFY here would end
// this helper only, and the test would go on without its file.
inline void writeBytes(const QString& path, const std::string& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
                                             static_cast<qint64>(bytes.size())) {
        const std::string message = "cannot write " + path.toStdString();
        QTest::qFail(message.c_str(), __FILE__, __LINE__);
        throw std::runtime_error(message);
    }
}

// What the core alone writes for a report, a heading and a number of removal runs.
inline std::string corePage(const std::string& reportBytes, const std::string& header, int runs) {
    report::LineList r(report::normalizeBreaks(reportBytes));
    const report::LineList h(header);
    for (int i = 0; i < runs; ++i) {
        DeleteHeaders(r, h);
    }
    return classicPageModel(r);
}

struct Snapshot {
    std::string report;
    std::string header;
    QString input;
    QString panel0;
    QString panel1;

    explicit Snapshot(const MainWindow& w)
        : report(w.reportText()), header(w.headerText()), input(w.reportFileName()),
          panel0(w.statusText(0)), panel1(w.statusText(1)) {}
    bool operator==(const Snapshot&) const = default;
};

// A window suite's reports, in a folder of their own.
class WindowSuite : public QObject {
  protected:
    QTemporaryDir dir_;
    QString path(const QString& name) const { return dir_.filePath(name); }
    QString writeReport(const QString& name, const std::string& bytes) {
        writeBytes(path(name), bytes);
        return path(name);
    }
};
