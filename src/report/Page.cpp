#include "report/Page.h"

#include "report/Cp1252.h"
#include "report/Errors.h"
#include "report/LineText.h"
#include "report/Scan.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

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
    return t;
}();

// How a page shows the report's text: which bytes it escapes and what its letters become.
enum class Escaping {
    Bytes,      // &, < and >; every other byte as it stands (a Windows-1252 page)
    References, // &, < and >; UTF-8 letters from U+0080 up as decimal references
    Utf8,       // &, < and >; the text as UTF-8 from the report's encoding
    Utf8Quotes, // as Utf8, and " too, for text a frame may put in an attribute
};

// Writes text escaped to `out`, stretch by stretch: the bytes that need a change are
// rare, so each stretch between them goes out whole.
void escapeTo(std::string_view text, Escaping how, Encoding encoding, const PageOutput& out) {
    const bool high = how != Escaping::Bytes;
    const char* p = text.data();
    const char* const end = p + text.size();
    std::string letter;
    while (p != end) {
        const char* stop = how == Escaping::Utf8Quotes ? findAny<'&', '<', '>', '"'>(p, end, high)
                                                       : findAny<'&', '<', '>'>(p, end, high);
        if (stop != p) {
            out(std::string_view(p, static_cast<std::size_t>(stop - p)));
        }
        if (stop == end) {
            break;
        }
        const auto b = static_cast<unsigned char>(*stop);
        if (b < 0x80) {
            out(kEntity[b]);
            p = stop + 1;
            continue;
        }
        letter.clear();
        if (encoding == Encoding::Windows1252) {
            // Only a UTF-8 page stops at these: the classic page keeps the byte.
            appendUtf8(letter, cp1252ToUnicode(b));
            p = stop + 1;
        } else {
            const Utf8Char c =
                decodeUtf8(std::string_view(stop, static_cast<std::size_t>(end - stop)));
            if (how == Escaping::References) {
                letter = "&#" + std::to_string(static_cast<std::uint32_t>(c.ch)) + ";";
            } else {
                appendUtf8(letter, c.ch);
            }
            p = stop + c.length;
        }
        out(letter);
    }
}

// The escaped size of a Windows-1252 text, which only &, < and > make longer.
std::size_t escapedSize(std::string_view text) {
    std::size_t size = text.size();
    const char* const end = text.data() + text.size();
    for (const char* p = findAny<'&', '<', '>'>(text.data(), end); p != end;
         p = findAny<'&', '<', '>'>(p + 1, end)) {
        size += kEntity[static_cast<unsigned char>(*p)].size() - 1;
    }
    return size;
}

// Writes the escaped text so that it ends just before `end`, working from the back:
// the escaped text is never shorter, so it can overwrite its own source in place.
void escapeBackwards(const char* src, std::size_t size, char* end) {
    const char* stretchEnd = src + size;
    while (stretchEnd != src) {
        const char* hit = findLastAny<'&', '<', '>'>(src, stretchEnd);
        const char* stretch = hit ? hit + 1 : src;
        const auto length = static_cast<std::size_t>(stretchEnd - stretch);
        end -= length;
        std::memmove(end, stretch, length);
        if (!hit) {
            break;
        }
        const std::string_view e = kEntity[static_cast<unsigned char>(*hit)];
        end -= e.size();
        std::memcpy(end, e.data(), e.size());
        stretchEnd = hit;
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

void WritePage(const LineList& report, const PageTemplate* frame, std::string_view title,
               const PageOutput& out) {
    if (frame) {
        frame->write(report, title, out);
    } else {
        WritePage(report, out);
    }
}

void WrapPage(LineList& report) {
    const bool breakAtEnd = endsWithBreak(report);
    const Encoding encoding = report.encoding();
    std::string page = report.takeText();
    const std::size_t size = page.size();
    std::size_t opening = 0;
    putOpening([&opening](std::string_view bytes) { opening += bytes.size(); });
    std::size_t closing = 0;
    putClosing(breakAtEnd, [&closing](std::string_view bytes) { closing += bytes.size(); });
    std::size_t body = 0;
    if (encoding == Encoding::Utf8) {
        const std::string escaped = escapeHtml(page, encoding);
        body = escaped.size();
        page.resize(opening + body + closing);
        std::memcpy(page.data() + opening, escaped.data(), body);
    } else {
        body = escapedSize(page);
        page.resize(opening + body + closing);
        if (body == size) {
            std::memmove(page.data() + opening, page.data(), size);
        } else {
            escapeBackwards(page.data(), size, page.data() + opening + body);
        }
    }
    char* at = page.data();
    const PageOutput put = [&at](std::string_view bytes) {
        std::memcpy(at, bytes.data(), bytes.size());
        at += bytes.size();
    };
    putOpening(put);
    at = page.data() + opening + body;
    putClosing(breakAtEnd, put);
    report.setText(std::move(page));
}

namespace {

// The modern frame. The first line break inside <pre> is not the report's: an HTML
// parser drops it, so a report that starts with a blank line keeps that line.
constexpr std::string_view kModernFrame =
    "<!DOCTYPE html>\r\n"
    "<html>\r\n"
    "<head>\r\n"
    "<meta charset=\"{{charset}}\">\r\n"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\r\n"
    "<meta name=\"color-scheme\" content=\"light dark\">\r\n"
    "<title>{{title}}</title>\r\n"
    "<style>\r\n"
    "html { color-scheme: light dark; -webkit-text-size-adjust: 100%; text-size-adjust: 100%; }\r\n"
    "body { margin: 0; padding: 8px; }\r\n"
    "pre { margin: 0; overflow-x: auto; font-size: 14px; line-height: 1.35; }\r\n"
    "</style>\r\n"
    "</head>\r\n"
    "<body>\r\n"
    "<pre>\r\n"
    "{{report}}</pre>\r\n"
    "</body>\r\n"
    "</html>\r\n";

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

PageTemplate PageTemplate::parse(std::string_view text, const std::string& name) {
    PageTemplate frame;
    std::size_t line = 1;
    bool hasReport = false;
    std::size_t at = 0;
    auto lineOf = [&](std::size_t upTo) {
        for (std::size_t k = at; k < upTo; ++k) {
            line += text[k] == '\n' ? 1u : 0u;
        }
        at = upTo;
    };
    std::size_t from = 0;
    while (from <= text.size()) {
        const std::size_t open = text.find("{{", from);
        frame.pieces_.push_back({Place::Text, std::string(text.substr(from, open - from))});
        if (open == std::string_view::npos) {
            break;
        }
        lineOf(open);
        const std::size_t close = text.find("}}", open + 2);
        const std::size_t lineEnd = text.find_first_of("\r\n", open);
        if (close == std::string_view::npos || close > lineEnd) {
            throw ReportError(name + ":" + std::to_string(line) +
                              ": a {{ without }} on its line in the page frame");
        }
        const std::string_view place = trimmed(text.substr(open + 2, close - open - 2));
        Place kind = Place::Text;
        if (place == "title") {
            kind = Place::Title;
        } else if (place == "report") {
            kind = Place::Report;
            hasReport = true;
        } else if (place == "charset") {
            kind = Place::Charset;
        } else {
            throw ReportError(name + ":" + std::to_string(line) + ": unknown place " +
                              std::string(text.substr(open, close + 2 - open)) +
                              " in the page frame (known: {{title}}, {{report}}, {{charset}})");
        }
        frame.pieces_.push_back({kind, {}});
        from = close + 2;
    }
    if (!hasReport) {
        lineOf(text.size());
        throw ReportError(name + ":" + std::to_string(line) +
                          ": the page frame ends without a {{report}} place");
    }
    return frame;
}

PageTemplate PageTemplate::fromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw EFOpenError(path);
    }
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    if (in.bad()) {
        throw EFOpenError(path);
    }
    return parse(text, path);
}

const PageTemplate& PageTemplate::modern() {
    static const PageTemplate frame = parse(kModernFrame, "modern");
    return frame;
}

void PageTemplate::write(const LineList& report, std::string_view title,
                         const PageOutput& out) const {
    for (const Piece& piece : pieces_) {
        switch (piece.place) {
        case Place::Text:
            out(piece.text);
            break;
        case Place::Title:
            escapeTo(title, Escaping::Utf8Quotes, Encoding::Utf8, out);
            break;
        case Place::Report:
            escapeTo(report.text(), Escaping::Utf8, report.encoding(), out);
            break;
        case Place::Charset:
            out("utf-8");
            break;
        }
    }
}

PageTemplate PageTemplate::withBeforeBodyEnd(std::string_view html) const {
    PageTemplate frame = *this;
    for (auto piece = frame.pieces_.rbegin(); piece != frame.pieces_.rend(); ++piece) {
        if (piece->place != Place::Text) {
            continue;
        }
        std::string lower = piece->text;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
            return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        });
        if (const std::size_t at = lower.rfind("</body"); at != std::string::npos) {
            piece->text.insert(at, html);
            return frame;
        }
    }
    frame.pieces_.push_back({Place::Text, std::string(html)});
    return frame;
}

std::string PageTemplate::fill(const LineList& report, std::string_view title) const {
    std::string page;
    page.reserve(report.text().size() + report.text().size() / 8 + 4096);
    write(report, title, [&page](std::string_view bytes) { page += bytes; });
    return page;
}

void WrapPage(LineList& report, const PageTemplate& frame, std::string_view title) {
    std::string page = frame.fill(report, title);
    report.setText(std::move(page));
    report.setEncoding(Encoding::Utf8);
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

std::string DefaultPageName(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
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
