// The page frame and the escaping: the block between the frame's lines, unescaped,
// gives back the report exactly, and holds no markup of its own.

#include "FuzzCommon.h"
#include "LineList.h"
#include "Page.h"

namespace {

std::string unescape(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        if (s[i] != '&') {
            out += s[i++];
        } else if (s.substr(i, 5) == "&amp;") {
            out += '&';
            i += 5;
        } else if (s.substr(i, 4) == "&lt;") {
            out += '<';
            i += 4;
        } else {
            FUZZ_CHECK(s.substr(i, 4) == "&gt;");
            out += '>';
            i += 4;
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text = report::normalizeBreaks(asView(data, size));
    report::LineList page(text);
    const bool endsWithBreak = text.empty() || page.trailingBreak();
    report::WrapPage(page);
    const std::string& out = page.text();

    std::string opening;
    for (const auto line : report::kPageOpening) {
        opening.append(line).append("\r\n");
    }
    std::string closing;
    for (const auto line : report::kPageClosing) {
        closing.append(endsWithBreak ? std::string(line) + "\r\n" : "\r\n" + std::string(line));
    }
    FUZZ_CHECK(out.size() >= opening.size() + closing.size());
    FUZZ_CHECK(out.compare(0, opening.size(), opening) == 0);
    FUZZ_CHECK(out.compare(out.size() - closing.size(), closing.size(), closing) == 0);
    const std::string_view body =
        std::string_view(out).substr(opening.size(), out.size() - opening.size() - closing.size());
    FUZZ_CHECK(body.find_first_of("<>") == std::string_view::npos);
    FUZZ_CHECK(unescape(body) == text);
    FUZZ_CHECK(report::escapeHtml(text) == body);
    FUZZ_CHECK(page.count() == report::LineList(text).count() + 21);
    return 0;
}
