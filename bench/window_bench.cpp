// Times the window's Open, Delete Headers and Save As on a generated one-million-line
// report, offscreen, against the same work done by the core alone, and prints both.
// Usage: window_bench [LINES]

#include "Main.h"
#include "app/ReportView.h"

#include "report/DeleteHeaders.h"
#include "report/LineList.h"
#include "report/Page.h"

#include "BenchReport.h"

#include <QAction>
#include <QApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

namespace {

// Lines in a page of the benchmark's report: its second heading starts here.
constexpr std::size_t kPage = 60;

class Window : public MainWindow {
  public:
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
    const std::size_t lines = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1'000'000;

    QTemporaryDir dir;
    const QString reportPath = dir.filePath("bench.rpt");
    const std::string bytes = makeBenchReport(lines);
    std::ofstream(reportPath.toStdString(), std::ios::binary) << bytes;
    std::printf("report: %zu lines, %.1f MB, heading every %zu lines\n", lines,
                static_cast<double>(bytes.size()) / 1e6, kPage);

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
    const double deleteWindow = millis([&] {
        w.findChild<QAction*>(QStringLiteral("deleteHeadersAction"))->trigger();
        paint();
    });
    w.answer = dir.filePath("window.html");
    const double saveWindow = millis([&] {
        w.findChild<QAction*>(QStringLiteral("saveAsAction"))->trigger();
        paint();
    });

    report::LineList core;
    const double openCore = millis([&] { core.loadFromFile(reportPath.toStdString()); });
    const report::LineList header(kBenchHeading);
    const double deleteCore = millis([&] { report::DeleteHeaders(core, header); });
    const double saveCore = millis([&] {
        report::writeFileAtomically(dir.filePath("core.html").toStdString(),
                                    [&core](report::BlockWriter& out) {
                                        report::WritePage(core, report::PageSettings{}, out);
                                    });
    });

    print("Open", openWindow, openCore);
    print("Delete Headers", deleteWindow, deleteCore);
    print("Save As", saveWindow, saveCore);

    std::ifstream a(dir.filePath("window.html").toStdString(), std::ios::binary);
    std::ifstream b(dir.filePath("core.html").toStdString(), std::ios::binary);
    const bool same = std::string(std::istreambuf_iterator<char>(a), {}) ==
                      std::string(std::istreambuf_iterator<char>(b), {});
    std::printf("pages %s\n", same ? "identical" : "DIFFER");
    return same ? 0 : 1;
}
