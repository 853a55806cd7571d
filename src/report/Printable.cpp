#include "report/Printable.h"

namespace report {

std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 && c != '\t') {
            out += '^';
            out += static_cast<char>(b + 0x40);
        } else if (b == 0x7f) {
            out += "^?";
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace report
