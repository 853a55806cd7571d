/*
 * Decodes, writes and validates UTF-8, converts UTF-16 to UTF-8, and maps readings to their names.
 * The one-shot decoder and the chunked check take their rules for lead bytes from the same
 * function, so they agree on what is well formed. Utf8Check and Utf16Decoder keep an unfinished
 * character in their fields between calls, so it may straddle two chunks. Chunks must therefore
 * come in order, and end or finish must follow the last one, or a truncated final character goes
 * unreported.
 */
#include "report/Encoding.h"
#include "report/LineText.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace report {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// A lead byte: how many continuation bytes follow it and the range of the first one,
// which rules out overlong forms, surrogates and characters past U+10FFFF. need is 0
// for a byte that starts no sequence.
struct Lead {
    unsigned need;
    unsigned char lo;
    unsigned char hi;
};

// For example, E0 80 would begin an overlong form, ED A0 the surrogate U+D800, and F4 90 the value
// 0x110000. C0 and C1 could only spell characters below 0x80, so they start nothing.
constexpr Lead leadOf(unsigned char b) {
    if (b >= 0xC2 && b <= 0xDF) {
        return {1, 0x80, 0xBF};
    }
    if (b == 0xE0) {
        return {2, 0xA0, 0xBF};
    }
    if (b == 0xED) {
        return {2, 0x80, 0x9F};
    }
    if (b >= 0xE1 && b <= 0xEF) {
        return {2, 0x80, 0xBF};
    }
    if (b == 0xF0) {
        return {3, 0x90, 0xBF};
    }
    if (b >= 0xF1 && b <= 0xF3) {
        return {3, 0x80, 0xBF};
    }
    if (b == 0xF4) {
        return {3, 0x80, 0x8F};
    }
    return {0, 0, 0};
}

constexpr std::array<std::pair<std::string_view, Reading>, 4> kNames = {{
    {"utf-8", Reading::Utf8},
    {"windows-1252", Reading::Windows1252},
    {"utf-16le", Reading::Utf16LE},
    {"utf-16be", Reading::Utf16BE},
}};

} // namespace

std::optional<Reading> readingNamed(std::string_view name) {
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto& [n, r] : kNames) {
        if (n == lower) {
            return r;
        }
    }
    return std::nullopt;
}

std::string_view nameOf(Reading reading) {
    for (const auto& [n, r] : kNames) {
        if (r == reading) {
            return n;
        }
    }
    // Reached for a reading without an entry in kNames; readingNamed does not accept this name
    // back.
    return "guess";
}

std::string nulCutMessage(const std::string& name, const Loaded::NulCut& cut) {
    return name + ": the text ends at a NUL byte at offset " + std::to_string(cut.offset) +
           (cut.atLeast ? "; at least " : "; the ") + std::to_string(cut.leftOut) +
           " bytes from there on were left out";
}

std::size_t prefixBytes(std::string_view line, std::size_t chars, Encoding encoding) {
    // A line of at most chars bytes cannot hold more characters than that, so it needs no scan.
    if (encoding == Encoding::Windows1252 || line.size() <= chars) {
        return std::min(chars, line.size());
    }
    std::size_t seen = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (!isContinuation(line[i])) {
            // The cut falls where the next character starts, so no sequence is split: for chars 1
            // and the bytes C3 A9 41 it is 2.
            if (seen == chars) {
                return i;
            }
            ++seen;
        }
    }
    return line.size();
}

void appendUtf8(std::string& out, char32_t ch) {
    if (ch < 0x80) {
        out += static_cast<char>(ch);
    } else if (ch < 0x800) {
        out += static_cast<char>(0xC0 | (ch >> 6));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        out += static_cast<char>(0xE0 | (ch >> 12));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (ch >> 18));
        out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    }
}

// Requires a non-empty text. A malformed or cut-off sequence gives U+FFFD with length 1, so a
// caller stepping by length advances and tries again at the next byte.
Utf8Char decodeUtf8(std::string_view text) {
    const auto b = static_cast<unsigned char>(text[0]);
    if (b < 0x80) {
        return {b, 1};
    }
    const Lead lead = leadOf(b);
    if (lead.need == 0 || text.size() <= lead.need) {
        return {kReplacement, 1};
    }
    // Keeps the lead byte's payload bits, five, four or three of them. E2 82 AC starts as 2, grows
    // to 0x82 and ends as 0x20AC.
    char32_t ch = b & (0x3F >> lead.need);
    for (std::size_t k = 1; k <= lead.need; ++k) {
        const auto c = static_cast<unsigned char>(text[k]);
        const bool inRange = k == 1 ? c >= lead.lo && c <= lead.hi : isContinuation(static_cast<char>(c));
        if (!inRange) {
            return {kReplacement, 1};
        }
        ch = (ch << 6) | (c & 0x3F);
    }
    return {ch, lead.need + 1};
}

std::size_t Utf8Check::fail(std::size_t at) {
    valid_ = false;
    need_ = 0;
    // The fault is recorded at the start of the broken sequence, not at the byte that broke it.
    faultAt_ = start_;
    return at;
}

// Stops at the sequence's end, at a bad byte, which is not consumed, or at the chunk's end. In the
// last case need_ stays above 0 and resume carries on from there.
std::size_t Utf8Check::continueAt(const char* p, std::size_t at, std::size_t n) {
    while (need_ > 0 && at < n) {
        const auto b = static_cast<unsigned char>(p[at]);
        if (b < lo_ || b > hi_) {
            return fail(at);
        }
        // Only the first continuation byte has a narrowed range; later ones may be anything from
        // 80 to BF.
        lo_ = 0x80;
        hi_ = 0xBF;
        --need_;
        ++at;
    }
    if (need_ == 0) {
        sawMultiByte_ = true;
    }
    return at;
}

std::size_t Utf8Check::sequence(const char* p, std::size_t at, std::size_t n) {
    start_ = offset_ + at;
    const Lead lead = leadOf(static_cast<unsigned char>(p[at]));
    if (lead.need == 0) {
        return fail(at);
    }
    need_ = lead.need;
    lo_ = lead.lo;
    hi_ = lead.hi;
    return continueAt(p, at + 1, n);
}

std::size_t Utf8Check::resume(const char* p, std::size_t n) {
    return valid_ && need_ > 0 ? continueAt(p, 0, n) : 0;
}

void Utf8Check::end() {
    // Input that stops inside a sequence is invalid; the returned position has no use here.
    if (valid_ && need_ > 0) {
        fail(0);
    }
}

void Utf16Decoder::unit(char16_t u, std::string& out) {
    if (high_ != 0) {
        const char16_t high = high_;
        high_ = 0;
        if (u >= 0xDC00 && u <= 0xDFFF) {
            // D83D followed by DE00 gives 0x10000 + 0xF400 + 0x200, which is U+1F600.
            appendUtf8(out, 0x10000 + ((char32_t{high} - 0xD800) << 10) + (u - 0xDC00));
            return;
        }
        // The held high surrogate had no partner; u itself is still handled below.
        appendUtf8(out, kReplacement);
    }
    if (u >= 0xD800 && u <= 0xDBFF) {
        high_ = u;
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
        appendUtf8(out, kReplacement);
    } else {
        appendUtf8(out, u);
    }
}

bool Utf16Decoder::feed(const char* p, std::size_t n, std::string& out) {
    for (std::size_t i = 0; i < n; ++i) {
        const auto b = static_cast<unsigned char>(p[i]);
        if (!haveByte_) {
            byte_ = b;
            haveByte_ = true;
            continue;
        }
        haveByte_ = false;
        const auto u = static_cast<char16_t>(bigEndian_ ? (byte_ << 8) | b : (b << 8) | byte_);
        if (u == 0) {
            // The unit's first byte is one before i. When it came with the previous chunk, i is 0
            // and the offset is fed_ - 1.
            nulAt_ = fed_ + i - 1;
            if (high_ != 0) {
                high_ = 0;
                appendUtf8(out, kReplacement);
            }
            return false;
        }
        unit(u, out);
    }
    fed_ += n;
    return true;
}

void Utf16Decoder::finish(std::string& out) {
    // A held surrogate precedes an odd last byte in the input; each leaves its own U+FFFD.
    if (high_ != 0) {
        high_ = 0;
        appendUtf8(out, kReplacement);
    }
    if (haveByte_) {
        haveByte_ = false;
        appendUtf8(out, kReplacement);
    }
}

} // namespace report
