#include "report/Printable.h"

#include "report/Encoding.h"

namespace report {

namespace {

// A control in caret notation: "^[" for escape, "^?" for delete.
void appendCaret(std::string& out, unsigned char control) {
    out += '^';
    out += control == 0x7f ? '?' : static_cast<char>(control + 0x40);
}

} // namespace

std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            if ((b < 0x20 && b != '\t') || b == 0x7f) {
                appendCaret(out, b);
            } else {
                out += text[i];
            }
            ++i;
            continue;
        }
        // A C1 control, as a byte of its own or as the character U+0080 to U+009F, is
        // what an 8-bit terminal takes for the start of a sequence: "M-" and the caret
        // form of the C0 control it shifts, as cat -v shows it.
        const Utf8Char c = decodeUtf8(text.substr(i));
        const bool valid = c.ch != U'\uFFFD' || c.length > 1;
        const char32_t control = valid ? c.ch : b;
        if (control >= 0x80 && control <= 0x9f) {
            out += "M-";
            appendCaret(out, static_cast<unsigned char>(control - 0x80));
        } else {
            out.append(text.substr(i, c.length));
        }
        i += c.length;
    }
    return out;
}

} // namespace report
