/*
 * Builds the index page as one string by filling a fixed HTML frame. The frame is prepared on
 * first use and shared by later calls, which only read it. Each call copies the part before the
 * list with the language filled in, writes an item for each entry, then adds the rest, with a
 * reload script if one is asked for.
 */
#include "report/IndexPage.h"

#include "report/Escaping.h"
#include "report/LineText.h"
#include "report/WebFiles.h"

#include <string_view>

namespace report {

namespace {

// web/index.html, its style sheet put where it is linked, its lines ending as a page's
// do; split where the list of pages goes.
struct IndexFrame {
    std::string before;
    std::string after;
};

const IndexFrame& indexFrame() {
    static const IndexFrame frame = [] {
        const std::string html = web::inlined(
            web::indexHtml, R"(<link rel="stylesheet" href="index.css">)", "style", web::indexCss);
        // The split comes before the breaks are converted, because this search text ends in a bare
        // LF. Taking the LF out with the placeholder leaves no blank line.
        const std::string_view pages = "{{pages}}\n";
        const std::size_t at = html.find(pages);
        return IndexFrame{web::withBreaks(html.substr(0, at)),
                          web::withBreaks(html.substr(at + pages.size()))};
    }();
    return frame;
}

} // namespace

std::string IndexPage(const std::vector<IndexEntry>& pages, std::string_view lang,
                      unsigned refreshSeconds) {
    // This view stays valid because the frame is a static that lives until the program ends.
    const std::string_view before = indexFrame().before;
    const std::string_view langPlace = "{{lang}}";
    const std::size_t langAt = before.find(langPlace);
    std::string page(before.substr(0, langAt));
    const PageOutput put = [&page](std::string_view bytes) { page += bytes; };
    escapeTo(lang, Escaping::Utf8Quotes, Encoding::Utf8, put);
    page += before.substr(langAt + langPlace.size());
    if (!pages.empty()) {
        page += "<ul>\r\n";
    }
    for (const IndexEntry& entry : pages) {
        // The name as an address: every byte but the unreserved ones percent-encoded.
        std::string address;
        for (const char c : entry.file) {
            // Unsigned, so that a byte from 0x80 up gives a shift result of 0 to 15 and not a
            // negative index.
            const auto b = static_cast<unsigned char>(c);
            if (isAsciiLetter(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
                c == '~') {
                address += c;
            } else {
                static constexpr std::string_view kHex = "0123456789ABCDEF";
                // A space (0x20) becomes %20, and the UTF-8 bytes C3 A9 become %C3%A9.
                address += '%';
                address += kHex[b >> 4];
                address += kHex[b & 0xF];
            }
        }
        // The address needs no HTML escaping: it holds only unreserved characters and percent
        // codes.
        page += "<li><a href=\"" + address + "\">";
        escapeTo(entry.title.empty() ? std::string_view(entry.file) : entry.title,
                 Escaping::Utf8Quotes, Encoding::Utf8, put);
        page += "</a>";
        if (entry.written) {
            page += "<span class=\"updated\">Updated <time datetime=\"" + isoTime(*entry.written) +
                    "\">" + dateAndTime(*entry.written) + "</time></span>";
        }
        page += "</li>\r\n";
    }
    if (!pages.empty()) {
        page += "</ul>\r\n";
    }
    const std::string_view after = indexFrame().after;
    // The script goes just before the last </body>; with a refresh of 0 the two pieces join
    // unchanged.
    const std::size_t bodyEnd = after.rfind("</body>");
    page += after.substr(0, bodyEnd);
    if (refreshSeconds > 0) {
        page += RefreshScript(refreshSeconds);
    }
    page += after.substr(bodyEnd);
    return page;
}

} // namespace report
