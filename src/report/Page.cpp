#include "Page.h"

#include <cstdint>
#include <cstring>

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
