#include "report/PageFrame.h"
#include "report/WebFiles.h"

#include <string>
#include <string_view>

namespace report {

namespace {

// web/modern.html as one page: its style sheet and script put where the page links them
// (a browser opens the files as they stand), each line ending as a page's lines do.
std::string modernFrameText() {
    const std::string withStyle = web::inlined(
        web::modernHtml, R"(<link rel="stylesheet" href="modern.css">)", "style", web::modernCss);
    return web::withBreaks(
        web::inlined(withStyle, R"(<script src="modern.js"></script>)", "script", web::modernJs));
}

} // namespace

// The first line break inside <pre> is not the report's: an HTML parser drops it, so a
// report that starts with a blank line keeps that line. The Find bar is hidden until its
// script runs, so that without script the page is the report. The script keeps the
// report's text in blocks that are laid out only on screen, and shows page 1's heading
// and the lines found: a name compared without regard to case or accents, a number as a
// bib (else a place) in the columns the report prints, narrowed by the age group and sex
// chips; found rows also as cards of their columns on a phone.
const PageTemplate& PageTemplate::modern() {
    static const PageTemplate frame = parse(modernFrameText(), "modern", true);
    return frame;
}

} // namespace report
