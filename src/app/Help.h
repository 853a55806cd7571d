#pragma once

#include <QString>
#include <QtGlobal>

class QDialog;
class QWidget;

namespace app {

// The terms of use, as the start screen shows them line by line and the About box as
// one text: the freeware notice, then the disclaimer.
inline constexpr const char* kFreeware = QT_TRANSLATE_NOOP(
    "MainWindow",
    "This program is freeware: you may use it, copy it and give it away at no charge.");
inline constexpr const char* kDisclaimer[] = {
    QT_TRANSLATE_NOOP(
        "MainWindow",
        "THIS PROGRAM IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR"),
    QT_TRANSLATE_NOOP(
        "MainWindow",
        "IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY AND"),
    QT_TRANSLATE_NOOP(
        "MainWindow",
        "FITNESS FOR A PARTICULAR PURPOSE. THE WHOLE RISK AS TO THE QUALITY OF THE PAGES"),
    QT_TRANSLATE_NOOP(
        "MainWindow",
        "IT WRITES IS WITH YOU. IN NO EVENT SHALL THE AUTHORS BE LIABLE FOR ANY CLAIM,"),
    QT_TRANSLATE_NOOP("MainWindow",
                      "DAMAGES OR OTHER LIABILITY ARISING FROM, OUT OF OR IN CONNECTION WITH THE"),
    QT_TRANSLATE_NOOP("MainWindow",
                      "PROGRAM OR THE USE OF IT. CHECK EVERY PAGE BEFORE YOU PUBLISH IT."),
};

// The manual page's text as HTML for the help window: the few man macros and font
// escapes the page uses, read as a manual reader shows them.
QString manualHtml(const QString& manual);

// The help window, showing the manual page built into the program, with a Close and an
// About button ("aboutButton"); not modal, so the help can stay open beside the window.
QDialog* helpDialog(QWidget* parent);

// The About box's text: the program, its version and its licence.
QString aboutText();

} // namespace app
