#include "Page.h"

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
    R"(</small></PRE>)", R"(</font></tt></td>)",
    R"(</tr>)",          R"(</table>)",
    R"(<tt><font size=-1></font></tt>)", R"(</body>)",
    R"(</html>)",
};

namespace {

constexpr std::string_view kBreak = "\r\n";

void appendEscaped(std::string& out, std::string_view text) {
    std::size_t from = 0;
    while (true) {
        const std::size_t at = text.find_first_of("&<>", from);
        if (at == std::string_view::npos) {
            out.append(text.substr(from));
            return;
        }
        out.append(text.substr(from, at - from));
        out.append(text[at] == '&' ? "&amp;" : text[at] == '<' ? "&lt;" : "&gt;");
        from = at + 1;
    }
}

} // namespace

std::string escapeHtml(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 64);
    appendEscaped(out, text);
    return out;
}

void WrapPage(LineList& report) {
    const std::string& text = report.text();
    std::string page;
    page.reserve(text.size() + text.size() / 64 + 1024);
    for (const std::string_view line : kPageOpening) {
        page.append(line).append(kBreak);
    }
    appendEscaped(page, text);
    // Appended lines follow a final break, or bring their own break before them.
    const bool endsWithBreak = text.empty() || report.trailingBreak();
    for (const std::string_view line : kPageClosing) {
        if (endsWithBreak) {
            page.append(line).append(kBreak);
        } else {
            page.append(kBreak).append(line);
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
