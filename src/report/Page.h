#pragma once

#include "report/LineList.h"

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace report {

extern const std::array<std::string_view, 14> kPageOpening;
extern const std::array<std::string_view, 7> kPageClosing;

// The report's text made safe inside the page's preformatted block: &, < and > become
// entities. Windows-1252 bytes stay as they are, for the page's declared charset. Each
// UTF-8 character from U+0080 up becomes a decimal character reference, which every
// browser shows right whatever the charset (a byte that is not UTF-8 gives U+FFFD's).
std::string escapeHtml(std::string_view text, Encoding encoding = Encoding::Windows1252);

// Where a page goes as it is made: its bytes, piece by piece and in order.
using PageOutput = std::function<void(std::string_view)>;

// Writes the report's page as WrapPage makes it, piece by piece, leaving the report as it
// is: a large report's page need never be whole in memory.
void WritePage(const LineList& report, const PageOutput& out);

class PageTemplate;

// The page of the report in `frame` under `title`, or with no frame the classic page, as
// WritePage writes it: the one choice both the window and rpt2html make.
void WritePage(const LineList& report, const PageTemplate* frame, std::string_view title,
               const PageOutput& out);

// Puts the page frame around the report in place: the fourteen opening lines above it,
// the seven closing lines appended, the report's own text escaped in its encoding. The frame joins
// the report as inserting and appending lines would, so a report without a final break gives a page
// that ends in "</html>" without one.
void WrapPage(LineList& report);

// A page frame of the publisher's, or the modern one: text written as it stands but for
// its places, {{title}}, {{report}} (the report's text, escaped) and {{charset}}. Its
// pages are UTF-8 whatever the report's encoding, so every letter stays right.
class PageTemplate {
  public:
    // Reads a frame; `name` (its file) is for messages. A frame without {{report}}, or
    // with a place of another name, throws ReportError naming the file and the line.
    static PageTemplate parse(std::string_view text, const std::string& name);
    // Reads the frame in a file. Throws EFOpenError, or as parse does.
    static PageTemplate fromFile(const std::string& path);
    // HTML5 for phones and today's browsers: UTF-8 declared once, a viewport, the report
    // in a block that scrolls sideways by itself, readable in dark mode too.
    static const PageTemplate& modern();

    // The page of the report under a title (UTF-8, escaped here).
    std::string fill(const LineList& report, std::string_view title) const;
    // The same page, written piece by piece.
    void write(const LineList& report, std::string_view title, const PageOutput& out) const;

    // The frame with `html` added just before its last </body> (any letter case), or at
    // its end when it has none.
    PageTemplate withBeforeBodyEnd(std::string_view html) const;

  private:
    enum class Place { Text, Title, Report, Charset };
    struct Piece {
        Place place;
        std::string text;
    };
    std::vector<Piece> pieces_;
};

// Puts a template's frame around the report in place; the text becomes the page's.
void WrapPage(LineList& report, const PageTemplate& frame, std::string_view title);

// A page's own title: the heading's first line that is not blank, trimmed, or else the
// report's; in UTF-8. Both are in the report's encoding.
std::string PageTitle(const LineList& heading, const LineList& report);

// The page name proposed for a report: the file name's extension replaced by "html",
// or ".html" added when the name has none (a leading dot starts no extension).
// The folder part never changes. The empty path gives "html".
std::string DefaultPageName(std::string_view path);

} // namespace report
