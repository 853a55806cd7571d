#pragma once

#include "report/BlockWriter.h"
#include "report/FindHeading.h"
#include "report/LineList.h"
#include "report/Paths.h"

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace report {

extern const std::array<std::string_view, 14> kPageOpening;
extern const std::array<std::string_view, 7> kPageClosing;

// The report's text made safe inside the page's preformatted block: &, < and > become
// entities. Windows-1252 bytes stay as they are, for the page's declared charset. Each
// UTF-8 character from U+0080 up becomes a decimal character reference, which every
// browser shows right whatever the charset (a byte that is not UTF-8 gives U+FFFD's). A C1
// control (U+0080 to U+009F), whose reference browsers show as a Windows-1252 letter, and
// a noncharacter (U+FFFE, U+FFFF and the like) become U+FFFD too, in every page.
std::string escapeHtml(std::string_view text, Encoding encoding = Encoding::Windows1252);

// Where a page goes as it is made: its bytes, piece by piece and in order.
using PageOutput = std::function<void(std::string_view)>;

// Writes the report's classic page piece by piece, leaving the report as it is: the
// fourteen opening lines, the report's text escaped, the seven closing lines, joined as
// inserting and appending lines would join them (a report without a final break gives a
// page that ends in "</html>" without one). A large report's page is never whole in memory.
void WritePage(const LineList& report, const PageOutput& out);

// The most a page frame may hold.
constexpr std::size_t kFrameLimit = std::size_t{1} << 20;

// A page frame of the publisher's, or the modern one: text written as it stands but for
// its places, {{title}}, {{report}} (the report's text, escaped) and {{charset}}. Its
// pages are UTF-8 whatever the report's encoding, so every letter stays right.
class PageTemplate {
  public:
    // Reads a frame (UTF-8); `name` (its file) is for messages. Throws ReportError naming
    // the file and the line for a frame without {{report}}, a place of another name, or a
    // place where escaping cannot keep a report's text from acting as markup: inside a
    // tag but outside a quoted attribute value, in an attribute value without quotes,
    // inside <script>, <style>, <svg> or <math>, in an event-handler or style attribute,
    // in an attribute a browser follows or loads (href, src and the like), or in the
    // content of a <meta http-equiv>. A place in text or in a quoted value is escaped for
    // where it stands.
    static PageTemplate parse(std::string_view text, const std::string& name);
    // Reads the frame in a file as a report is read: a byte-order mark says its encoding,
    // else it is UTF-8 when valid, else Windows-1252. Throws EFOpenError with the system's
    // reason, ReportError for a file larger than kFrameLimit, or as parse does.
    static PageTemplate fromFile(const std::string& path);
    // HTML5 for phones and today's browsers: UTF-8 declared once, a viewport, the report
    // in a block that scrolls sideways by itself, readable in dark mode too, and a Find
    // field (with script) that shows only the lines holding the text typed, below page
    // 1's heading, and keeps the text in the address as #find=TEXT.
    static const PageTemplate& modern();

    // Writes the page of the report under a title (UTF-8, escaped here) piece by piece.
    // `firstHeading`: the lines where page 1 prints its heading, which the modern page's
    // Find keeps in view.
    void write(const LineList& report, std::string_view title, std::optional<LineSpan> firstHeading,
               const PageOutput& out) const;

    // The frame with `html` added just before its last </body> end tag, as a browser's
    // parser finds it (not in a comment, a script or an attribute value), or at its end
    // when it has none.
    PageTemplate withBeforeBodyEnd(std::string_view html) const;

  private:
    static PageTemplate parse(std::string_view text, const std::string& name, bool ours);

    enum class Place { Text, Title, Report, Charset, HeadingLines };
    struct Piece {
        Place place;
        std::string text;
        bool inAttribute; // in a quoted attribute value, where quotes are escaped too
    };
    std::vector<Piece> pieces_;
    // Where the real </body> end tag starts: in which piece of the frame's own text, and
    // where in it. None when the frame has none, or a browser may read it more than one way.
    struct BodyEnd {
        std::size_t piece;
        std::size_t at;
    };
    std::optional<BodyEnd> bodyEnd_;
};

// What a page is made with besides the report: the one choice of frame and title that the
// window and rpt2html both make.
struct PageSettings {
    // None gives the classic page.
    const PageTemplate* frame = nullptr;
    // The title given; without one, PageTitle's from the heading.
    std::optional<std::string> title;
    // The heading marked or removed, when there is one.
    const LineList* heading = nullptr;
    // Where page 1 prints the heading, when known; else the heading's first copy in the
    // report is taken.
    std::optional<LineSpan> firstHeading;
};

// Writes the report's page to `out` as it is made, leaving the report as it is. Returns
// the page's title: its frame's, or for the classic page (whose own title never changes)
// the one a frame would have been given.
std::string WritePage(const LineList& report, const PageSettings& settings, BlockWriter& out);

// One page of a season's index: its file's name beside the index, and its title.
struct IndexEntry {
    std::string file;
    std::string title; // UTF-8
};

// The index of a season's pages, in the modern page's look: HTML5, UTF-8, one link to
// each page in the order given, the link's text being the page's title.
std::string IndexPage(const std::vector<IndexEntry>& pages);

// A page's own title: the heading's first line that is not blank, trimmed, or else the
// report's; in UTF-8. Both are in the report's encoding.
std::string PageTitle(const LineList& heading, const LineList& report);

// The page name proposed for a report: the file name's extension replaced by "html",
// or ".html" added when the name has none (a leading dot starts no extension).
// The folder part never changes. The empty path gives "html". Folders are split as the
// system spells them (C:\races\week12.rpt gives C:\races\week12.html on Windows).
std::string DefaultPageName(std::string_view path, PathStyle style = nativePathStyle());

} // namespace report
