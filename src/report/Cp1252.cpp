/*
 * Converts between Windows-1252 bytes and Unicode. One table for bytes 80 to 9F serves both
 * directions: it is indexed when decoding and searched when encoding. The functions that take
 * whole strings apply these two conversions to each character, and recodeText adds the UTF-8
 * helpers for text that changes encoding.
 */
#include "report/Cp1252.h"

#include <array>

namespace report {

namespace {

constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98-9F
};

} // namespace

char16_t cp1252ToUnicode(unsigned char byte) {
    return byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80] : static_cast<char16_t>(byte);
}

int unicodeToCp1252(char32_t ch) {
    // Outside 80 to 9F a byte and its character share one value, so only the rest needs the
    // search: U+20AC sits at index 0 and gives 0x80, while U+0080 has no entry and gives -1.
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF)) {
        return static_cast<int>(ch);
    }
    for (std::size_t i = 0; i < kHigh.size(); ++i) {
        if (kHigh[i] == ch) {
            return static_cast<int>(0x80 + i);
        }
    }
    return -1;
}

std::u16string decodeCp1252(std::string_view bytes) {
    std::u16string out(bytes.size(), u'\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        out[i] = cp1252ToUnicode(static_cast<unsigned char>(bytes[i]));
    }
    return out;
}

std::string encodeCp1252(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // The table holds nothing above U+FFFF, so a pair never has a byte; its low half is
            // skipped here.
            ++i;
            out += '?';
            continue;
        }
        const int b = unicodeToCp1252(c);
        out += b < 0 ? '?' : static_cast<char>(b);
    }
    return out;
}

std::string recodeText(std::string_view text, Encoding from, Encoding to) {
    if (from == to) {
        return std::string(text);
    }
    std::string out;
    out.reserve(text.size());
    if (to == Encoding::Utf8) {
        for (const char c : text) {
            appendUtf8(out, cp1252ToUnicode(static_cast<unsigned char>(c)));
        }
        return out;
    }
    for (std::size_t k = 0; k < text.size();) {
        // A malformed byte decodes to U+FFFD with length 1, so it too becomes a NUL.
        const Utf8Char c = decodeUtf8(text.substr(k));
        const int b = unicodeToCp1252(c.ch);
        out += b < 0 ? '\0' : static_cast<char>(b);
        k += c.length;
    }
    return out;
}

} // namespace report
