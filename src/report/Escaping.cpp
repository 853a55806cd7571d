#include "report/Escaping.h"

#include "report/Cp1252.h"
#include "report/Scan.h"

#include <array>
#include <cstdint>

namespace report {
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

} // namespace

// The C1 controls would become other letters as references (browsers read &#128; to
// &#159; as Windows-1252's), and the noncharacters make a page invalid.
char32_t shownAs(char32_t ch) {
    const bool c1 = ch >= 0x80 && ch <= 0x9F;
    const bool nonCharacter = (ch >= 0xFDD0 && ch <= 0xFDEF) || (ch & 0xFFFE) == 0xFFFE;
    return c1 || nonCharacter ? U'\uFFFD' : ch;
}

// Stretch by stretch: the bytes that need a change are rare, so each stretch between them
// goes out whole.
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

} // namespace report
