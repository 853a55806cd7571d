#pragma once

#include "report/Escaping.h"
#include "report/FindHeading.h"
#include "report/LineList.h"
#include "report/LineSpan.h"
#include "report/Refresh.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace report {

// The most a page frame may hold.
constexpr std::size_t kFrameLimit = std::size_t{1} << 20;

// A page frame of the publisher's, or the modern one: text written as it stands but for
// its places, {{title}}, {{report}} (the report's text, escaped) and {{charset}}. Its
// pages are UTF-8 whatever the report's encoding, so every letter stays right. A frame
// may also place {{updated}}, where a live page shows when it was written.
class PageTemplate {
  public:
    // Reads a frame (UTF-8); `name` (its file) is for messages. Throws ReportError naming
    // the file and the line for a frame without {{report}}, a place of another name, or a
    // place where escaping cannot keep a report's text from acting as markup: inside a
    // tag but outside a quoted attribute value, in an attribute value without quotes,
    // inside <script>, <style>, <svg> or <math>, in an event-handler or style attribute,
    // in an attribute a browser follows or loads (href, src and the like), or in the
    // content of a <meta http-equiv> or a <meta>'s charset, as a browser's parser reads
    // the frame with script on and off; or for a frame that declares a charset other than
    // UTF-8. Lines end at CR LF, LF or CR. A place in text or in a quoted value is escaped
    // for where it stands.
    static PageTemplate parse(std::string_view text, const std::string& name);
    // Reads the frame in a file as a report is read: a byte-order mark says its encoding,
    // else it is UTF-8 when valid, else Windows-1252. Throws EFOpenError with the system's
    // reason, ReportError for a file larger than kFrameLimit, or as parse does.
    static PageTemplate fromFile(const std::string& path);
    // HTML5 for phones and today's browsers: UTF-8 declared once, a viewport, the title as
    // its heading, the report in a block that scrolls sideways by itself, readable in dark
    // mode too, and a Find field (with script) that shows only the lines holding the text
    // typed, below page 1's heading, and keeps the text in the address as #find=TEXT;
    // where the report prints its columns, found rows as cards and age group and sex chips.
    static const PageTemplate& modern();

    // Writes the page of the report under a title (UTF-8, escaped here) piece by piece.
    // `firstHeading`: the lines where page 1 prints its heading, which the modern page's
    // Find keeps in view; `lang`: the modern page's language (a checked tag); `updated`:
    // when the page is written, shown at {{updated}} (else that place stays empty).
    void write(const LineList& report, std::string_view title, std::optional<LineSpan> firstHeading,
               const PageOutput& out, std::string_view lang = "en",
               const std::optional<sys::LocalTime>& updated = std::nullopt) const;

    // The frame with `html` added just before its last </body> end tag, as a browser's
    // parser finds it (not in a comment, a script or an attribute value), or at its end
    // when it has none.
    PageTemplate withBeforeBodyEnd(std::string_view html) const;

    // The live frame: the refresh script added as withBeforeBodyEnd adds it, and, when the
    // frame does not place {{updated}}, the "Updated" line with it, which the script puts
    // above the report.
    PageTemplate live(unsigned refreshSeconds) const;

  private:
    static PageTemplate parse(std::string_view text, const std::string& name, bool ours);

    enum class Place { Text, Title, Report, Charset, HeadingLines, Columns, Lang, Updated };
    struct Piece {
        Place place;
        std::string text; // an Updated place's: more attributes for its paragraph
        bool inAttribute; // in a quoted attribute value, where quotes are escaped too
    };
    PageTemplate withBeforeBodyEnd(std::vector<Piece> pieces) const;
    std::vector<Piece> pieces_;
    // Where the real </body> end tag starts: in which piece of the frame's own text, and
    // where in it. None when the frame has none, or a browser may read it more than one way.
    struct BodyEnd {
        std::size_t piece;
        std::size_t at;
    };
    std::optional<BodyEnd> bodyEnd_;
};

} // namespace report
