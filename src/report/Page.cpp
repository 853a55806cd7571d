#include "report/Page.h"

#include "report/Cp1252.h"
#include "report/Errors.h"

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

constexpr std::string_view kBreak = "\r\n";

constexpr std::array<std::string_view, 256> kEntity = [] {
    std::array<std::string_view, 256> t{};
    t['&'] = "&amp;";
    t['<'] = "&lt;";
    t['>'] = "&gt;";
    return t;
}();

// How many bytes each byte grows by when escaped; a plain table keeps the count loop
// simple enough for the compiler to vectorise.
constexpr std::array<unsigned char, 256> kGrowth = [] {
    std::array<unsigned char, 256> t{};
    for (std::size_t c = 0; c < t.size(); ++c) {
        t[c] = static_cast<unsigned char>(kEntity[c].empty() ? 0 : kEntity[c].size() - 1);
    }
    return t;
}();

std::size_t escapedSize(std::string_view text) {
    std::size_t size = text.size();
    for (const char c : text) {
        size += kGrowth[static_cast<unsigned char>(c)];
    }
    return size;
}

// Writes the escaped text so that it ends just before `end`, working from the back:
// the escaped text is never shorter, so it can overwrite its own source in place.
void escapeBackwards(const char* src, std::size_t size, char* end) {
    std::size_t i = size;
    while (i > 0) {
        std::size_t run = i;
        while (run > 0 && kGrowth[static_cast<unsigned char>(src[run - 1])] == 0) {
            --run;
        }
        end -= i - run;
        std::memmove(end, src + run, i - run);
        if (run == 0) {
            break;
        }
        const std::string_view e = kEntity[static_cast<unsigned char>(src[run - 1])];
        end -= e.size();
        std::memcpy(end, e.data(), e.size());
        i = run - 1;
    }
}

std::string escapeUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t run = i;
        while (run < text.size() && kGrowth[static_cast<unsigned char>(text[run])] == 0 &&
               static_cast<unsigned char>(text[run]) < 0x80) {
            ++run;
        }
        out.append(text.substr(i, run - i));
        if (run == text.size()) {
            break;
        }
        const auto b = static_cast<unsigned char>(text[run]);
        if (b < 0x80) {
            out += kEntity[b];
            i = run + 1;
            continue;
        }
        const Utf8Char c = decodeUtf8(text.substr(run));
        out += "&#";
        out += std::to_string(static_cast<std::uint32_t>(c.ch));
        out += ';';
        i = run + c.length;
    }
    return out;
}

} // namespace

std::string escapeHtml(std::string_view text, Encoding encoding) {
    if (encoding == Encoding::Utf8) {
        return escapeUtf8(text);
    }
    std::string out(escapedSize(text), '\0');
    escapeBackwards(text.data(), text.size(), out.data() + out.size());
    return out;
}

void WrapPage(LineList& report) {
    // Appended lines follow a final break, or bring their own break before them.
    const bool endsWithBreak = report.text().empty() || report.trailingBreak();
    const Encoding encoding = report.encoding();
    std::string page = report.takeText();
    const std::size_t size = page.size();
    std::size_t opening = 0;
    for (const std::string_view line : kPageOpening) {
        opening += line.size() + kBreak.size();
    }
    std::size_t closing = 0;
    for (const std::string_view line : kPageClosing) {
        closing += line.size() + kBreak.size();
    }
    std::size_t body = 0;
    if (encoding == Encoding::Utf8) {
        const std::string escaped = escapeUtf8(page);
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
    char* data = page.data();

    char* at = data;
    auto put = [&at](std::string_view bytes) {
        std::memcpy(at, bytes.data(), bytes.size());
        at += bytes.size();
    };
    for (const std::string_view line : kPageOpening) {
        put(line);
        put(kBreak);
    }
    at = data + opening + body;
    for (const std::string_view line : kPageClosing) {
        if (endsWithBreak) {
            put(line);
            put(kBreak);
        } else {
            put(kBreak);
            put(line);
        }
    }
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

// Text in the report's encoding as UTF-8 with &, < and > as entities (and " too where
// a publisher's frame may put the text in an attribute). A byte that is not UTF-8 in a
// UTF-8 report becomes U+FFFD, so the page is UTF-8 throughout.
void appendEscapedUtf8(std::string& out, std::string_view text, Encoding encoding, bool quotes) {
    out.reserve(out.size() + text.size() + text.size() / 8);
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t run = i;
        while (run < text.size() && kGrowth[static_cast<unsigned char>(text[run])] == 0 &&
               static_cast<unsigned char>(text[run]) < 0x80 && (!quotes || text[run] != '"')) {
            ++run;
        }
        out.append(text.substr(i, run - i));
        if (run == text.size()) {
            break;
        }
        const auto b = static_cast<unsigned char>(text[run]);
        if (b == '"') {
            out += "&quot;";
            i = run + 1;
        } else if (b < 0x80) {
            out += kEntity[b];
            i = run + 1;
        } else if (encoding == Encoding::Windows1252) {
            appendUtf8(out, cp1252ToUnicode(b));
            i = run + 1;
        } else {
            const Utf8Char c = decodeUtf8(text.substr(run));
            appendUtf8(out, c.ch);
            i = run + c.length;
        }
    }
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\f' || c == '\v';
}

std::string_view trimmed(std::string_view line) {
    while (!line.empty() && isBlank(line.front())) {
        line.remove_prefix(1);
    }
    while (!line.empty() && isBlank(line.back())) {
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

std::string PageTemplate::fill(const LineList& report, std::string_view title) const {
    std::string page;
    for (const Piece& piece : pieces_) {
        switch (piece.place) {
        case Place::Text:
            page += piece.text;
            break;
        case Place::Title:
            appendEscapedUtf8(page, title, Encoding::Utf8, true);
            break;
        case Place::Report:
            appendEscapedUtf8(page, report.text(), report.encoding(), false);
            break;
        case Place::Charset:
            page += "utf-8";
            break;
        }
    }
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
