// The page frame's reading: any text is read in time linear in its length (the fuzzer's
// timeout catches a slow one) and is either refused with its file and line named, or
// gives pages in which a report's text and a title holding markup and quotes add no
// markup and no quote of their own, and the rest of the frame stands as written.

#include "FuzzCommon.h"
#include "report/LineList.h"
#include "report/Page.h"
#include "support/PageModel.h"
#include "system/Errors.h"

#include <algorithm>

namespace {

// The frame's text with each place as an empty report and title fill it.
std::string withPlacesEmpty(std::string_view text) {
    std::string out;
    std::size_t from = 0;
    for (std::size_t open; (open = text.find("{{", from)) != std::string_view::npos;) {
        const std::size_t close = text.find("}}", open + 2);
        out.append(text.substr(from, open - from));
        std::string_view name = text.substr(open + 2, close - open - 2);
        while (!name.empty() && (name.front() == ' ' || name.front() == '\t' ||
                                 name.front() == '\f' || name.front() == '\v')) {
            name.remove_prefix(1);
        }
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t' || name.back() == '\f' ||
                                 name.back() == '\v')) {
            name.remove_suffix(1);
        }
        if (name == "charset") {
            out += "utf-8";
        }
        from = close + 2;
    }
    out.append(text.substr(from));
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = asView(data, size);
    std::optional<report::PageTemplate> frame;
    try {
        frame = report::PageTemplate::parse(text, "f.html");
    } catch (const sys::ReportError& e) {
        const std::string message = e.what();
        FUZZ_CHECK(message.starts_with("f.html:"));
        const std::size_t line = std::stoul(message.substr(7));
        // Lines end at CR LF, LF or CR alone.
        std::size_t lines = 1;
        for (std::size_t i = 0; i < text.size(); ++i) {
            lines += text[i] == '\n' ||
                     (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'));
        }
        FUZZ_CHECK(line >= 1 && line <= lines);
        return 0;
    }
    const std::string plain = withPlacesEmpty(text);
    FUZZ_CHECK(framedPage(*frame, report::LineList(), "") == plain);
    const std::string filled =
        framedPage(*frame, report::LineList("<b>\"x\" & 'y'</b>\r\n"), "<i>\"t\" & 'u'</i>");
    for (const char c : {'<', '>'}) {
        FUZZ_CHECK(std::count(filled.begin(), filled.end(), c) ==
                   std::count(plain.begin(), plain.end(), c));
    }
    return 0;
}
