/*
 * Writes a report as one fixed HTML page, handing it piece by piece to the caller's output
 * function. The opening lines end inside a PRE element, the escaped report text follows, and the
 * closing lines end that element and the ones around it. The two tables therefore have to be
 * changed together.
 */
#include "report/ClassicPage.h"

#include "report/LineText.h"

namespace report {

// The size is part of the type: with a line fewer, an empty one would be written at the end.
const std::array<std::string_view, 14> kPageOpening = {
    R"(<!doctype html public "-//w3c//dtd html 4.0 transitional//en">)",
    R"(<html>)",
    R"(<head>)",
    R"(<meta http-equiv="Content-Type" content="text/html; charset=iso-8859-1">)",
    R"(<meta http-equiv="content-type" content="text/html; charset=ISO-8859-1">)",
    R"(<meta name="GENERATOR" content="Mozilla/4.7 [en] (Win98; I) [Netscape]">)",
    R"(<title>Corvane Race Results</title>)",
    R"(</head>)",
    R"(<body>)",
    R"(<tt><font size=+1></font></tt>&nbsp;)",
    R"(<table WIDTH="300" >)",
    R"(<tr>)",
    R"(<td VALIGN=TOP NOWRAP WIDTH="850"><tt><font size=+1>)",
    R"(<PRE><small>)",
};

const std::array<std::string_view, 7> kPageClosing = {
    R"(</small></PRE>)",
    R"(</font></tt></td>)",
    R"(</tr>)",
    R"(</table>)",
    R"(<tt><font size=-1></font></tt>)",
    R"(</body>)",
    R"(</html>)",
};

namespace {

void putOpening(const PageOutput& out) {
    for (const std::string_view line : kPageOpening) {
        out(line);
        out(kBreak);
    }
}

// Appended lines follow a final break, or bring their own break before them.
void putClosing(bool endsWithBreak, const PageOutput& out) {
    for (const std::string_view line : kPageClosing) {
        if (endsWithBreak) {
            out(line);
            out(kBreak);
        } else {
            out(kBreak);
            out(line);
        }
    }
}

// An empty report counts, since the opening has just written a break.
bool endsWithBreak(const LineList& report) {
    return report.text().empty() || report.trailingBreak();
}

} // namespace

void WritePage(const LineList& report, const PageOutput& out) {
    putOpening(out);
    const Encoding encoding = report.encoding();
    // The page declares ISO-8859-1, so UTF-8 bytes copied as they are would be misread.
    escapeTo(report.text(), encoding == Encoding::Utf8 ? Escaping::References : Escaping::Bytes,
             encoding, out);
    putClosing(endsWithBreak(report), out);
}

} // namespace report
