// Times the window's Open, Delete Headers, Undo, Find Headers and Save As on a generated
// one-million-line report, offscreen, against the same work done by the core alone, and prints
// both. Usage: window_bench [LINES]
// With --find-headers REPORT it only opens REPORT and runs Find Headers, so that the process's
// peak memory (bench/modes.sh reads it) is the window's for that command.

#include "app/MainWindow.h"
#include "app/ReportView.h"

#include "report/DeleteHeaders.h"
#include "report/FindHeading.h"
#include "report/LineList.h"
#include "report/Page.h"
#include "report/Removal.h"
#include "system/SafeSave.h"

#include "BenchReport.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace {

// Lines in a page of the benchmark's report: its second heading starts here.
constexpr std::size_t kPage = 60;

// Stands in for the user at the window: a file dialog gets its path from answer without being
// shown, since nobody is there to close it offscreen. An error ends the program, so no time is
// printed for a command that failed.
class Window : public MainWindow {
  public:
    // Must be set before each action that asks for a file: the report's path before openAction,
    // the page's before saveAsAction.
    QString answer;

  protected:
    std::optional<QString> execFileDialog(QFileDialog&) override { return answer; }
    void showError(const QString& text) override {
        std::fprintf(stderr, "error: %s\n", qPrintable(text));
        std::exit(1);
    }
};

// Milliseconds for one run of work; the window's figures include painting the view.
double millis(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// A ratio above 1 means the window took longer: 300 ms against 200 ms prints 1.50.
void print(const char* command, double window, double core) {
    std::printf("%-15s window %9.1f ms   core %9.1f ms   ratio %6.2f\n", command, window, core,
                window / core);
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    if (argc == 3 && std::string_view(argv[1]) == "--find-headers") {
        const QTemporaryDir settings;
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
        Window w;
        w.show();
        w.answer = QString::fromLocal8Bit(argv[2]);
        for (const char* name : {"openAction", "findHeadersAction"}) {
            w.findChild<QAction*>(QString::fromLatin1(name))->trigger();
            w.findChild<app::ReportView*>()->viewport()->repaint();
            QApplication::processEvents();
        }
        return 0;
    }
    const std::size_t lines = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1'000'000;

    QTemporaryDir dir;
    const QString reportPath = dir.filePath("bench.rpt");
    const std::string bytes = makeBenchReport(lines);
    std::ofstream(reportPath.toStdString(), std::ios::binary) << bytes;
    std::printf("report: %zu lines, %.1f MB, heading every %zu lines\n", lines,
                static_cast<double>(bytes.size()) / 1e6, kPage);

    // The window remembers nothing of the benchmark in the user's settings.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    Window w;
    w.show();
    QApplication::processEvents();
    app::ReportView& view = *w.findChild<app::ReportView*>();
    auto paint = [&view] {
        view.viewport()->repaint();
        QApplication::processEvents();
    };

    w.answer = reportPath;
    const double openWindow = millis([&] {
        w.findChild<QAction*>(QStringLiteral("openAction"))->trigger();
        paint();
    });
    // Mark the second page's heading as a user would.
    view.setSelection({kPage, 0}, {kPage + 3, 0});
    w.findChild<QAction*>(QStringLiteral("markHeadersAction"))->trigger();
    auto command = [&](const char* name) {
        return millis([&] {
            w.findChild<QAction*>(QString::fromLatin1(name))->trigger();
            paint();
        });
    };
    const double deleteWindow = command("deleteHeadersAction");
    const double undoDeleteWindow = command("undoAction");
    const double findWindow = command("findHeadersAction");
    const double undoFindWindow = command("undoAction");
    command("deleteHeadersAction");
    w.answer = dir.filePath("window.html");
    const double saveWindow = millis([&] {
        w.findChild<QAction*>(QStringLiteral("saveAsAction"))->trigger();
        paint();
    });

    report::LineList core;
    const double openCore = millis([&] { core.loadFromFile(reportPath.toStdString()); });
    const report::LineList header(kBenchHeading);
    // The core's own removal and undo, as the window keeps them: what went and where.
    report::Removed taken;
    const double deleteCore = millis([&] {
        taken = report::RemoveKeeping(core, report::FindCopies(core, header, report::Runs::Once));
    });
    const double undoDeleteCore = millis([&] { report::PutBack(core, taken); });
    const double findCore = millis([&] {
        if (const auto found = report::FindHeading(core)) {
            taken = report::RemoveKeeping(core, report::RemovalOf(core, *found));
        }
    });
    const double undoFindCore = millis([&] { report::PutBack(core, taken); });
    report::Remove(core, report::FindCopies(core, header, report::Runs::Once));
    const double saveCore = millis([&] {
        sys::writeFileAtomically(dir.filePath("core.html").toStdString(),
                                 [&core](sys::BlockWriter& out) {
                                     report::WritePage(core, report::PageSettings{}, out);
                                 });
    });

    print("Open", openWindow, openCore);
    print("Delete Headers", deleteWindow, deleteCore);
    print("Undo (Delete)", undoDeleteWindow, undoDeleteCore);
    print("Find Headers", findWindow, findCore);
    print("Undo (Find)", undoFindWindow, undoFindCore);
    print("Save As", saveWindow, saveCore);

    const auto bytesOf = [&dir](const QString& name) -> std::optional<QByteArray> {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            return std::nullopt;
        }
        return file.readAll();
    };
    const auto windowPage = bytesOf(QStringLiteral("window.html"));
    const auto corePage = bytesOf(QStringLiteral("core.html"));
    const bool same = windowPage && corePage && *windowPage == *corePage;
    std::printf("pages %s\n", same ? "identical" : "DIFFER");
    return same ? 0 : 1;
}
