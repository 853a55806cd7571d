/*
 * Turns the built-in manual page into HTML and builds the help window and the About text.
 * manualHtml() reads the page line by line: argumentsOf() splits a macro's arguments, fontMacro()
 * and inlineHtml() turn words and escapes into HTML, and a small block state decides which tags to
 * open and close around them. helpDialog() loads the page from the program's resources and passes
 * it through that conversion.
 */
#include "app/Help.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QPushButton>
#include <QStringList>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace app {

namespace {

// A macro's arguments: words, or double-quoted strings that may hold spaces.
QStringList argumentsOf(const QString& line) {
    QStringList words;
    QString word;
    bool quoted = false;
    // Tells an empty argument from none: "" in quotes yields an empty word, while two spaces in a
    // row yield nothing between them.
    bool any = false;
    for (const QChar c : line) {
        if (c == u'"') {
            // Quotes are dropped and only switch the mode, so "a b" c gives the two words a b and
            // c. A quote left open runs to the end of the line.
            quoted = !quoted;
            any = true;
        } else if (c == u' ' && !quoted) {
            if (any) {
                words << word;
            }
            word.clear();
            any = false;
        } else {
            word += c;
            any = true;
        }
    }
    if (any) {
        words << word;
    }
    return words;
}

// Text with its escapes read: fonts (\fB bold, \fI italic, \fR and \fP roman), \- and
// \(em, \e, the zero-width \&; everything else escaped for HTML.
QString inlineHtml(const QString& text) {
    QString html;
    QString open; // the tag of the font in use, if not roman
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A backslash that ends the text has nothing to escape and is shown as itself.
        if (c != u'\\' || i + 1 == text.size()) {
            html += QString(c).toHtmlEscaped();
            continue;
        }
        const QChar e = text[++i];
        if (e == u'f' && i + 1 < text.size()) {
            const QChar font = text[++i];
            if (!open.isEmpty()) {
                html += QStringLiteral("</%1>").arg(open);
                open.clear();
            }
            if (font == u'B') {
                open = QStringLiteral("b");
            } else if (font == u'I') {
                open = QStringLiteral("i");
            }
            if (!open.isEmpty()) {
                html += QStringLiteral("<%1>").arg(open);
            }
        } else if (e == u'(' && i + 2 < text.size()) {
            // The name is two characters long, and i is left on the second for the loop to step
            // past. Names other than em produce nothing.
            const QString name = text.mid(i + 1, 2);
            i += 2;
            html += name == QLatin1String("em") ? QStringLiteral("&mdash;") : QString();
        } else if (e == u'e') {
            html += u'\\';
        } else if (e == u'-') {
            html += u'-';
        } else if (e != u'&') {
            html += QString(e).toHtmlEscaped();
        }
    }
    // A font does not carry over into the next call, so each piece of HTML is balanced by itself.
    if (!open.isEmpty()) {
        html += QStringLiteral("</%1>").arg(open);
    }
    return html;
}

// .B, .I and the alternating .BR, .IR, .RB, .RI, .BI, .IB: each argument in its font,
// joined without spaces.
QString fontMacro(const QString& macro, const QStringList& words) {
    auto wrap = [](QChar font, const QString& word) {
        const QString html = inlineHtml(word);
        if (font == u'B') {
            return QStringLiteral("<b>%1</b>").arg(html);
        }
        if (font == u'I') {
            return QStringLiteral("<i>%1</i>").arg(html);
        }
        return html;
    };
    QString html;
    for (qsizetype i = 0; i < words.size(); ++i) {
        // A two-letter macro alternates by position: .BR with three words gives bold, roman, bold.
        const QChar font = macro.size() == 1 ? macro[0] : macro[i % 2];
        html += wrap(font, words[i]);
        // Words of .B and .I keep a space between them; the two-letter macros join theirs, so .BR
        // name (1) reads name(1).
        if (macro.size() == 1 && i + 1 < words.size()) {
            html += u' ';
        }
    }
    return html;
}

bool isFontMacro(const QString& macro) {
    for (const char* font : {"B", "I", "BR", "IR", "RB", "RI", "BI", "IB"}) {
        if (macro == QLatin1String(font)) {
            return true;
        }
    }
    return false;
}

} // namespace

QString manualHtml(const QString& manual) {
    QString html;
    // Term means .TP was read and its term is still awaited; no tag has been written for it yet.
    // Definition means the term is out and its <dd> is open.
    enum class Block { None, Paragraph, Term, Definition } block = Block::None;
    auto close = [&] {
        if (block == Block::Paragraph) {
            html += QStringLiteral("</p>\n");
        } else if (block == Block::Definition) {
            html += QStringLiteral("</dd></dl>\n");
        }
        block = Block::None;
    };
    auto text = [&](const QString& piece) {
        if (block == Block::None) {
            html += QStringLiteral("<p>");
            block = Block::Paragraph;
        }
        // The first piece after .TP becomes the term; the pieces after it go into the definition
        // until the next close().
        if (block == Block::Term) {
            html += QStringLiteral("<dl><dt>") + piece + QStringLiteral("</dt><dd>");
            block = Block::Definition;
            return;
        }
        html += piece + u'\n';
    };
    for (const QString& line : manual.split(u'\n')) {
        if (!line.startsWith(u'.')) {
            // Blank lines are skipped and end no paragraph; only a macro does that.
            if (!line.trimmed().isEmpty()) {
                text(inlineHtml(line));
            }
            continue;
        }
        const qsizetype space = line.indexOf(u' ');
        // For ".SH NAME" the space is at 3, so two characters from 1 give "SH". Without a space,
        // -1 takes the rest of the line.
        const QString macro = line.mid(1, space < 0 ? -1 : space - 1);
        const QStringList words = argumentsOf(space < 0 ? QString() : line.mid(space + 1));
        if (macro == QLatin1String("TH") || macro.startsWith(QLatin1String("\\\""))) {
            continue;
        }
        if (macro == QLatin1String("SH") || macro == QLatin1String("SS")) {
            close();
            const QString tag =
                macro == QLatin1String("SH") ? QStringLiteral("h3") : QStringLiteral("h4");
            // Both values go in with one arg() call, so a "%1" inside the heading text is not
            // taken for a place to fill.
            html += QStringLiteral("<%1>%2</%1>\n").arg(tag, inlineHtml(words.join(u' ')));
        } else if (macro == QLatin1String("PP") || macro == QLatin1String("P") ||
                   macro == QLatin1String("LP")) {
            close();
        } else if (macro == QLatin1String("TP")) {
            close();
            block = Block::Term;
        } else if (isFontMacro(macro)) {
            text(fontMacro(macro, words));
        }
        // Anything else (spacing, adjusting) changes nothing a reader of the text needs.
    }
    // The last block has no macro after it to close it.
    close();
    return html;
}

QDialog* helpDialog(QWidget* parent) {
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("helpDialog"));
    dialog->setWindowTitle(QDialog::tr("Talvora to HTML Help"));
    dialog->resize(640, 560);
    auto* text = new QTextBrowser(dialog);
    text->setObjectName(QStringLiteral("helpText"));
    QFile manual(QStringLiteral(":/help/talvora2html.1"));
    // If the resource does not open, the window still comes up, with an empty text.
    if (manual.open(QIODevice::ReadOnly)) {
        text->setHtml(manualHtml(QString::fromUtf8(manual.readAll())));
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    QPushButton* about =
        buttons->addButton(QDialog::tr("&About Talvora to HTML"), QDialogButtonBox::ActionRole);
    // MainWindow::showHelp() finds the button by this name to connect it to the About box; here it
    // is left unconnected.
    about->setObjectName(QStringLiteral("aboutButton"));
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::close);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(text);
    layout->addWidget(buttons);
    text->setFocus();
    return dialog;
}

QString aboutText() {
    QStringList disclaimer;
    for (const char* line : kDisclaimer) {
        // The context must be the "MainWindow" that Help.h marks these texts with, or their
        // translations are not found.
        disclaimer << QCoreApplication::translate("MainWindow", line);
    }
    return QStringLiteral("<h3>Talvora to HTML %1</h3><p>%2</p><p>%3</p><p><small>%4</small></p>")
        .arg(QStringLiteral(TALVORA_VERSION),
             QDialog::tr("Turns a Talvora race report into a web page, with its repeated page "
                         "headings removed.")
                 .toHtmlEscaped(),
             QCoreApplication::translate("MainWindow", kFreeware).toHtmlEscaped(),
             disclaimer.join(u' ').toHtmlEscaped());
}

} // namespace app
