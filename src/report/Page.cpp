#include "report/Page.h"

#include "report/Cp1252.h"
#include "report/Descriptors.h"
#include "report/Errors.h"
#include "report/FrameReader.h"
#include "report/LineText.h"
#include "report/Scan.h"

#include <algorithm>
#include <cstdint>

namespace report {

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

constexpr std::array<std::string_view, 256> kEntity = [] {
    std::array<std::string_view, 256> t{};
    t['&'] = "&amp;";
    t['<'] = "&lt;";
    t['>'] = "&gt;";
    t['"'] = "&quot;";
    t['\''] = "&#39;";
    return t;
}();

// How a page shows the report's text: which bytes it escapes and what its letters become.
enum class Escaping {
    Bytes,      // &, < and >; every other byte as it stands (a Windows-1252 page)
    References, // &, < and >; UTF-8 letters from U+0080 up as decimal references
    Utf8,       // &, < and >; the text as UTF-8 from the report's encoding
    Utf8Quotes, // as Utf8, and both quotes too, for text a frame puts in an attribute
};

// What a page shows for a character. The C1 controls would become other letters as
// references (browsers read &#128; to &#159; as Windows-1252's), and the noncharacters
// make a page invalid: each shows as the replacement character instead.
char32_t shownAs(char32_t ch) {
    const bool c1 = ch >= 0x80 && ch <= 0x9F;
    const bool nonCharacter = (ch >= 0xFDD0 && ch <= 0xFDEF) || (ch & 0xFFFE) == 0xFFFE;
    return c1 || nonCharacter ? U'\uFFFD' : ch;
}

// Writes text escaped to `out`, stretch by stretch: the bytes that need a change are
// rare, so each stretch between them goes out whole.
void escapeTo(std::string_view text, Escaping how, Encoding encoding, const PageOutput& out) {
    const bool high = how != Escaping::Bytes;
    const char* p = text.data();
    const char* const end = p + text.size();
    std::string letter;
    while (p != end) {
        // A UTF-8 page has no control but the spaces: none that a decoder could take for a
        // shift to another character set (ESC), and none that makes a parse error.
        const bool controls = how == Escaping::Utf8 || how == Escaping::Utf8Quotes;
        const char* stop = how == Escaping::Utf8Quotes
                               ? findAny<'&', '<', '>', '"', '\'', '\x7f'>(p, end, high, controls)
                           : controls ? findAny<'&', '<', '>', '\x7f'>(p, end, high, controls)
                                      : findAny<'&', '<', '>'>(p, end, high);
        if (stop != p) {
            out(std::string_view(p, static_cast<std::size_t>(stop - p)));
        }
        if (stop == end) {
            break;
        }
        const auto b = static_cast<unsigned char>(*stop);
        if (b < 0x80) {
            out(kEntity[b].empty() ? std::string_view("\xEF\xBF\xBD") : kEntity[b]);
            p = stop + 1;
            continue;
        }
        letter.clear();
        if (encoding == Encoding::Windows1252) {
            // Only a UTF-8 page stops at these: the classic page keeps the byte.
            appendUtf8(letter, shownAs(cp1252ToUnicode(b)));
            p = stop + 1;
        } else {
            const Utf8Char c =
                decodeUtf8(std::string_view(stop, static_cast<std::size_t>(end - stop)));
            const char32_t ch = shownAs(c.ch);
            if (how == Escaping::References) {
                letter = "&#" + std::to_string(static_cast<std::uint32_t>(ch)) + ";";
            } else {
                appendUtf8(letter, ch);
            }
            p = stop + c.length;
        }
        out(letter);
    }
}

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

bool endsWithBreak(const LineList& report) {
    return report.text().empty() || report.trailingBreak();
}

} // namespace

std::string escapeHtml(std::string_view text, Encoding encoding) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    escapeTo(text, encoding == Encoding::Utf8 ? Escaping::References : Escaping::Bytes, encoding,
             [&out](std::string_view bytes) { out += bytes; });
    return out;
}

void WritePage(const LineList& report, const PageOutput& out) {
    putOpening(out);
    const Encoding encoding = report.encoding();
    escapeTo(report.text(), encoding == Encoding::Utf8 ? Escaping::References : Escaping::Bytes,
             encoding, out);
    putClosing(endsWithBreak(report), out);
}

namespace {

// The modern frame. The first line break inside <pre> is not the report's: an HTML
// parser drops it, so a report that starts with a blank line keeps that line. The Find
// bar is hidden until its script runs, so that without script the page is the report.
// The script keeps the report's text and shows in the <pre> only page 1's heading and
// the lines that hold the text typed, compared without regard to case or accents.
constexpr std::string_view kModernFrame = R"FRAME(<!DOCTYPE html>
<html>
<head>
<meta charset="{{charset}}">
<meta name="viewport" content="width=device-width, initial-scale=1">
<meta name="color-scheme" content="light dark">
<title>{{title}}</title>
<style>
html { color-scheme: light dark; -webkit-text-size-adjust: 100%; text-size-adjust: 100%; }
body { margin: 0; padding: 8px; }
pre { margin: 0; overflow-x: auto; font-size: 14px; line-height: 1.35; }
.find { display: flex; flex-wrap: wrap; align-items: center; gap: 4px 8px; margin: 0 0 8px; font: 16px/1.35 system-ui, sans-serif; }
.find[hidden] { display: none; }
.find input { font: inherit; flex: 1 1 10em; min-width: 0; max-width: 24em; padding: 4px 6px; }
</style>
</head>
<body>
<div class="find" role="search" hidden>
<label for="find">Find</label>
<input type="search" id="find" autocomplete="off" spellcheck="false">
<span id="found" role="status"></span>
</div>
<pre data-heading="{{heading-lines}}">
{{report}}</pre>
<script>
(() => {
  "use strict";
  const bar = document.querySelector(".find");
  const field = document.getElementById("find");
  const found = document.getElementById("found");
  const pre = document.querySelector("pre");
  const text = pre.textContent;
  const lines = text.split("\n");
  if (lines[lines.length - 1] === "") lines.pop();
  const [first, last] = (pre.dataset.heading || "0-0").split("-").map(Number);
  const inHeading = (i) => i >= first - 1 && i < last;
  const LETTERS = { "\u00df": "ss", "\u00e6": "ae", "\u0153": "oe", "\u00f8": "o", "\u0142": "l",
    "\u0111": "d", "\u00f0": "d", "\u00fe": "th", "\u0131": "i" };
  const fold = (s) => s.normalize("NFD").replace(/[\u0300-\u036f]/g, "").toLowerCase()
    .replace(/[\u00df\u00e6\u0153\u00f8\u0142\u0111\u00f0\u00fe\u0131]/g, (c) => LETTERS[c]);
  let folded = null;
  const count = (n) => n === 1 ? "1 line matches" : (n === 0 ? "No line" : n + " lines") + " match";
  function show(query) {
    const wanted = fold(query);
    if (wanted.trim() === "") {
      if (pre.textContent !== text) pre.textContent = text;
      found.textContent = "";
      return;
    }
    folded = folded || lines.map(fold);
    const shown = [];
    let matches = 0;
    for (let i = 0; i < lines.length; i++) {
      if (inHeading(i)) {
        shown.push(lines[i]);
      } else if (folded[i].includes(wanted)) {
        shown.push(lines[i]);
        matches++;
      }
    }
    pre.textContent = shown.length ? shown.join("\n") + "\n" : "";
    found.textContent = count(matches);
  }
  function fromAddress() {
    const m = /^#find=(.*)$/s.exec(location.hash);
    let query = "";
    try { query = m ? decodeURIComponent(m[1]) : ""; } catch (e) { query = m[1]; }
    field.value = query;
    show(query);
  }
  field.addEventListener("input", () => {
    const address = location.pathname + location.search +
      (field.value ? "#find=" + encodeURIComponent(field.value) : "");
    history.replaceState(history.state, "", address);
    show(field.value);
  });
  window.addEventListener("hashchange", fromAddress);
  bar.hidden = false;
  fromAddress();
})();
</script>
</body>
</html>
)FRAME";

// A title loses the blanks at its ends, and vertical tabs too.
bool trimsFromTitle(char c) {
    return isBlank(c) || c == '\v';
}

std::string_view trimmed(std::string_view line) {
    while (!line.empty() && trimsFromTitle(line.front())) {
        line.remove_prefix(1);
    }
    while (!line.empty() && trimsFromTitle(line.back())) {
        line.remove_suffix(1);
    }
    return line;
}

} // namespace

namespace {

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A frame's bytes as UTF-8, read as a report is read: a byte-order mark says how, else
// UTF-8 when valid, else Windows-1252.
std::string textAsUtf8(std::string_view bytes) {
    std::string text;
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
        Utf16Decoder utf16(bytes[0] == '\xFE');
        if (utf16.feed(bytes.data() + 2, bytes.size() - 2, text)) {
            utf16.finish(text);
        }
        return text;
    }
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        bytes.remove_prefix(3);
    } else {
        Utf8Check check;
        for (std::size_t at = 0; at < bytes.size() && check.valid();) {
            at = static_cast<unsigned char>(bytes[at]) < 0x80
                     ? at + 1
                     : check.sequence(bytes.data(), at, bytes.size());
        }
        check.end();
        if (!check.valid()) {
            for (const char c : bytes) {
                appendUtf8(text, cp1252ToUnicode(static_cast<unsigned char>(c)));
            }
            return text;
        }
    }
    // Bytes that are not UTF-8 after a mark become U+FFFD: the page must stay UTF-8.
    for (std::size_t at = 0; at < bytes.size();) {
        const Utf8Char c = decodeUtf8(bytes.substr(at));
        appendUtf8(text, c.ch);
        at += c.length;
    }
    return text;
}

} // namespace

PageTemplate PageTemplate::parse(std::string_view text, const std::string& name) {
    return parse(text, name, false);
}

PageTemplate PageTemplate::parse(std::string_view text, const std::string& name, bool ours) {
    PageTemplate frame;
    FrameReader context;
    std::size_t line = 1;
    std::size_t counted = 0;   // where `line` was counted to
    std::size_t lineEnd = 0;   // the end of the line that `counted` is on
    bool lineEndKnown = false; // found once per line, so that a long line costs no more
    // Lines end as a report's do: at CR LF, LF or CR alone.
    auto countTo = [&](std::size_t upTo) {
        for (std::size_t i = text.find_first_of("\r\n", counted); i < upTo;
             i = text.find_first_of("\r\n", i + 1)) {
            if (text[i] == '\n' || i + 1 >= text.size() || text[i + 1] != '\n') {
                ++line;
                lineEndKnown = false;
            }
        }
        counted = upTo;
    };
    const auto where = [&] { return name + ":" + std::to_string(line) + ": "; };
    bool hasReport = false;
    std::size_t metaPlaceLine = 0;
    std::string metaPlace;
    std::size_t fed = 0; // how much of the page's own text the reader has read
    // Where each piece of the frame's own text starts in what the reader read.
    std::vector<std::size_t> fedAt;
    const auto feed = [&](std::string_view literal, std::size_t at) {
        const std::size_t start = fed;
        context.feed(literal);
        fed += literal.size();
        if (const auto& refusal = context.refusal(); refusal && refusal->placeInContent) {
            throw ReportError(name + ":" + std::to_string(metaPlaceLine) + ": " + metaPlace +
                              " cannot stand in the content of a <meta http-equiv> in the page "
                              "frame: no escaping makes a report's text safe there");
        } else if (refusal) {
            // The line of the <meta> tag.
            countTo(std::min(at + (refusal->at > start ? refusal->at - start : 0), text.size()));
            throw ReportError(where() + "the page frame declares the charset \"" +
                              refusal->charset + "\"; the page is UTF-8, and a report's text " +
                              "read in another could act as markup");
        }
    };
    std::size_t from = 0;
    while (from <= text.size()) {
        const std::size_t open = text.find("{{", from);
        const std::string_view literal = text.substr(from, open - from);
        fedAt.push_back(fed);
        frame.pieces_.push_back({Place::Text, std::string(literal), false});
        feed(literal, from);
        if (open == std::string_view::npos) {
            break;
        }
        countTo(open);
        if (!lineEndKnown) {
            lineEnd = std::min(text.find_first_of("\r\n", open), text.size());
            lineEndKnown = true;
        }
        const std::size_t close = text.substr(0, lineEnd).find("}}", open + 2);
        if (close == std::string_view::npos) {
            throw ReportError(where() + "a {{ without }} on its line in the page frame");
        }
        const std::string_view spelled = text.substr(open, close + 2 - open);
        const std::string_view place = trimmed(text.substr(open + 2, close - open - 2));
        Place kind = Place::Text;
        if (place == "title") {
            kind = Place::Title;
        } else if (place == "report") {
            kind = Place::Report;
            hasReport = true;
        } else if (place == "charset") {
            kind = Place::Charset;
        } else if (ours && place == "heading-lines") {
            kind = Place::HeadingLines;
        } else {
            throw ReportError(where() + "unknown place " + std::string(spelled) +
                              " in the page frame (known: {{title}}, {{report}}, {{charset}})");
        }
        bool inAttribute = false;
        if (kind == Place::Title || kind == Place::Report) {
            const std::string unsafe = context.unsafe();
            if (!unsafe.empty()) {
                throw ReportError(where() + std::string(spelled) + " cannot stand " + unsafe +
                                  " in the page frame: no escaping makes a report's text safe "
                                  "there");
            }
            inAttribute = context.inAttribute();
            if (inAttribute) {
                metaPlaceLine = line;
                metaPlace = spelled;
            }
            context.place();
        }
        frame.pieces_.push_back({kind, {}, inAttribute});
        fedAt.push_back(fed);
        if (kind == Place::Charset) {
            feed("utf-8", open); // what the page holds there
        } else if (kind == Place::HeadingLines) {
            feed("1-2", open);
        }
        from = close + 2;
    }
    if (!hasReport) {
        // The last line, not the empty one after a final break.
        const bool endsWithBreak = !text.empty() && text.back() == '\n';
        countTo(text.size() - (endsWithBreak ? 1 : 0));
        throw ReportError(where() + "the page frame ends without a {{report}} place");
    }
    if (const auto end = context.bodyEnd()) {
        // The piece of the frame's own text that holds the real </body>.
        for (std::size_t i = frame.pieces_.size(); i-- > 0;) {
            if (frame.pieces_[i].place == Place::Text && fedAt[i] <= *end) {
                frame.bodyEnd_ = BodyEnd{i, *end - fedAt[i]};
                break;
            }
        }
    }
    return frame;
}

PageTemplate PageTemplate::fromFile(const std::string& path) {
    const std::string bytes = readFileUpTo(path, kFrameLimit);
    if (bytes.size() > kFrameLimit) {
        throw ReportError(path + ": the page frame is larger than " +
                              std::to_string(kFrameLimit / (1024 * 1024)) +
                              " MiB, the most a frame may be",
                          path);
    }
    return parse(textAsUtf8(bytes), path);
}

const PageTemplate& PageTemplate::modern() {
    static const PageTemplate frame = [] {
        std::string text;
        for (const char c : kModernFrame) {
            text += c == '\n' ? std::string(kBreak) : std::string(1, c);
        }
        return parse(text, "modern", true);
    }();
    return frame;
}

void PageTemplate::write(const LineList& report, std::string_view title,
                         std::optional<LineSpan> firstHeading, const PageOutput& out) const {
    for (const Piece& piece : pieces_) {
        switch (piece.place) {
        case Place::Text:
            out(piece.text);
            break;
        case Place::Title:
            escapeTo(title, Escaping::Utf8Quotes, Encoding::Utf8, out);
            break;
        case Place::Report:
            escapeTo(report.text(), piece.inAttribute ? Escaping::Utf8Quotes : Escaping::Utf8,
                     report.encoding(), out);
            break;
        case Place::Charset:
            out("utf-8");
            break;
        case Place::HeadingLines:
            if (firstHeading && firstHeading->count > 0) {
                out(std::to_string(firstHeading->first + 1) + "-" +
                    std::to_string(firstHeading->first + firstHeading->count));
            }
            break;
        }
    }
}

PageTemplate PageTemplate::withBeforeBodyEnd(std::string_view html) const {
    PageTemplate frame = *this;
    if (bodyEnd_) {
        frame.pieces_[bodyEnd_->piece].text.insert(bodyEnd_->at, html);
    } else {
        frame.pieces_.push_back({Place::Text, std::string(html), false});
    }
    return frame;
}

namespace {

// Where the heading's lines first stand in the report, each line whole.
std::optional<LineSpan> firstCopy(const LineList& report, const LineList& heading) {
    const std::size_t n = heading.count();
    if (n == 0 || n > report.count()) {
        return std::nullopt;
    }
    for (std::size_t at = 0; at + n <= report.count(); ++at) {
        std::size_t k = 0;
        while (k < n && report.line(at + k) == heading.line(k)) {
            ++k;
        }
        if (k == n) {
            return LineSpan{at, n};
        }
    }
    return std::nullopt;
}

} // namespace

std::string WritePage(const LineList& report, const PageSettings& settings, BlockWriter& out) {
    const PageOutput put = [&out](std::string_view bytes) { out.put(bytes); };
    std::string title = settings.title
                            ? *settings.title
                            : PageTitle(settings.heading ? *settings.heading : LineList(), report);
    if (!settings.frame) {
        WritePage(report, put);
        return title;
    }
    std::optional<LineSpan> first = settings.firstHeading;
    if (!first && settings.heading) {
        first = firstCopy(report, *settings.heading);
    }
    settings.frame->write(report, title, first, put);
    return title;
}

std::string IndexPage(const std::vector<IndexEntry>& pages) {
    std::string page =
        "<!DOCTYPE html>\r\n"
        "<html>\r\n"
        "<head>\r\n"
        "<meta charset=\"utf-8\">\r\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\r\n"
        "<meta name=\"color-scheme\" content=\"light dark\">\r\n"
        "<title>Results</title>\r\n"
        "<style>\r\n"
        "html { color-scheme: light dark; -webkit-text-size-adjust: 100%; "
        "text-size-adjust: 100%; }\r\n"
        "body { margin: 0; padding: 8px; font: 16px/1.35 system-ui, sans-serif; }\r\n"
        "h1 { font-size: 1.4em; margin: 0 0 8px; }\r\n"
        "ul { margin: 0; padding-left: 1.4em; }\r\n"
        "li { margin: 0 0 8px; }\r\n"
        "</style>\r\n"
        "</head>\r\n"
        "<body>\r\n"
        "<h1>Results</h1>\r\n";
    const PageOutput put = [&page](std::string_view bytes) { page += bytes; };
    if (!pages.empty()) {
        page += "<ul>\r\n";
    }
    for (const IndexEntry& entry : pages) {
        // The name as an address: every byte but the unreserved ones percent-encoded.
        std::string address;
        for (const char c : entry.file) {
            const auto b = static_cast<unsigned char>(c);
            if (isLetter(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
                c == '~') {
                address += c;
            } else {
                static constexpr std::string_view kHex = "0123456789ABCDEF";
                address += '%';
                address += kHex[b >> 4];
                address += kHex[b & 0xF];
            }
        }
        page += "<li><a href=\"" + address + "\">";
        escapeTo(entry.title.empty() ? std::string_view(entry.file) : entry.title,
                 Escaping::Utf8Quotes, Encoding::Utf8, put);
        page += "</a></li>\r\n";
    }
    if (!pages.empty()) {
        page += "</ul>\r\n";
    }
    page += "</body>\r\n</html>\r\n";
    return page;
}

std::string PageTitle(const LineList& heading, const LineList& report) {
    for (const LineList* list : {&heading, &report}) {
        for (std::size_t i = 0; i < list->count(); ++i) {
            const std::string_view line = trimmed(list->line(i));
            if (!line.empty()) {
                std::string title;
                for (std::size_t k = 0; k < line.size();) {
                    const auto b = static_cast<unsigned char>(line[k]);
                    if (report.encoding() == Encoding::Windows1252) {
                        appendUtf8(title, cp1252ToUnicode(b));
                        ++k;
                    } else {
                        const Utf8Char c = decodeUtf8(line.substr(k));
                        appendUtf8(title, c.ch);
                        k += c.length;
                    }
                }
                return title;
            }
        }
    }
    return {};
}

std::string DefaultPageName(std::string_view path, PathStyle style) {
    const std::size_t nameStart = fileNameStart(path, style);
    const std::size_t dot = path.rfind('.');
    std::string name(path);
    if (dot != std::string_view::npos && dot > nameStart) {
        name.resize(dot + 1);
    } else if (!path.empty() && nameStart < path.size()) {
        name += '.';
    }
    return name + "html";
}

} // namespace report
