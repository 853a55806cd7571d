#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

// Stops the fuzzer with a message when a property does not hold.
#define FUZZ_CHECK(cond)                                                                           \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            std::fprintf(stderr, "check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__);         \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

inline std::string_view asView(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The characters of a text read as UTF-8, one by one, each byte that starts no valid
// sequence as U+FFFD: told plainly, as a reference for the core's decoding.
inline std::u32string utf8Characters(std::string_view s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        std::size_t len = b < 0x80    ? 1
                          : b >= 0xF8 ? 0
                          : b >= 0xF0 ? 4
                          : b >= 0xE0 ? 3
                          : b >= 0xC0 ? 2
                                      : 0;
        char32_t ch = len == 1 ? b : len == 2 ? b & 0x1F : len == 3 ? b & 0x0F : b & 0x07;
        bool ok = len > 0 && i + len <= s.size();
        for (std::size_t k = 1; ok && k < len; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            ok = (c & 0xC0) == 0x80;
            ch = (ch << 6) | (c & 0x3F);
        }
        const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        ok = ok && ch >= least[len] && ch <= 0x10FFFF && (ch < 0xD800 || ch > 0xDFFF);
        out += ok ? ch : U'\uFFFD';
        i += ok ? len : 1;
    }
    return out;
}

// Whether every byte belongs to a valid UTF-8 sequence.
inline bool isUtf8(std::string_view s) {
    std::size_t bytes = 0;
    for (const char32_t ch : utf8Characters(s)) {
        bytes += ch < 0x80 ? 1 : ch < 0x800 ? 2 : ch < 0x10000 ? 3 : 4;
    }
    return bytes == s.size();
}
