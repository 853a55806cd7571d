#pragma once

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace report {

// Scans for the few bytes that matter in a report (breaks, NUL, markup), which are rare
// among its letters: sixteen bytes are tested at once where the processor can.

// The first byte in [p, end) that is one of Cs, or with `high` from 0x80 up, or with
// `controls` a C0 control other than the tab, LF, FF and CR (with `high` only); else end.
template <char... Cs>
inline const char* findAny(const char* p, const char* end, bool high = false,
                           bool controls = false) {
#if defined(__SSE2__)
    const int highMask = high ? 0xFFFF : 0;
    const int controlMask = controls ? 0xFFFF : 0;
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i hit = _mm_setzero_si128();
        ((hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, _mm_set1_epi8(Cs)))), ...);
        // Signed: bytes from 0x80 up count as below 0x20 too, which `high` takes anyway.
        const __m128i space = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\t')),
                                                        _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))),
                                           _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\f')),
                                                        _mm_cmpeq_epi8(v, _mm_set1_epi8('\r'))));
        const __m128i control = _mm_andnot_si128(space, _mm_cmplt_epi8(v, _mm_set1_epi8(0x20)));
        const int mask = _mm_movemask_epi8(hit) | (_mm_movemask_epi8(v) & highMask) |
                         (_mm_movemask_epi8(control) & controlMask);
        if (mask != 0) {
            return p + __builtin_ctz(static_cast<unsigned>(mask));
        }
        p += 16;
    }
#endif
    for (; p < end; ++p) {
        const auto b = static_cast<unsigned char>(*p);
        const bool control = b < 0x20 && b != '\t' && b != '\n' && b != '\f' && b != '\r';
        if (((b == static_cast<unsigned char>(Cs)) || ...) || (high && b >= 0x80) ||
            (controls && control)) {
            return p;
        }
    }
    return end;
}

// Passes over the line breaks of [p, end), sixteen bytes at a time, calling lf(q) for each
// LF at q (a CR just before its LF is part of that break) until a byte that needs more: a
// NUL, a CR that is not seen followed by its LF, or with `high` a byte from 0x80 up. Returns
// that byte, or end. Lines are short: one test of sixteen bytes takes all breaks in them.
template <class F> inline const char* passBreaks(const char* p, const char* end, bool high, F lf) {
#if defined(__SSE2__)
    const unsigned highMask = high ? 0xFFFFu : 0u;
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        auto lfs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))));
        const auto crs =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r'))));
        unsigned crsPassed = crs & (lfs >> 1);
        if ((crs & 0x8000u) != 0 && end - p > 16 && p[16] == '\n') {
            crsPassed |= 0x8000u;
        }
        const unsigned stops =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128()))) |
            (static_cast<unsigned>(_mm_movemask_epi8(v)) & highMask) | (crs & ~crsPassed);
        if (stops != 0) {
            const auto first = static_cast<unsigned>(__builtin_ctz(stops));
            lfs &= (1u << first) - 1;
        }
        for (; lfs != 0; lfs &= lfs - 1) {
            lf(p + __builtin_ctz(lfs));
        }
        if (stops != 0) {
            return p + __builtin_ctz(stops);
        }
        p += 16;
    }
#endif
    for (; p < end; ++p) {
        const auto b = static_cast<unsigned char>(*p);
        if (b == '\n') {
            lf(p);
        } else if (b == '\r' && end - p > 1 && p[1] == '\n') {
            continue;
        } else if (b == '\0' || b == '\r' || (high && b >= 0x80)) {
            return p;
        }
    }
    return end;
}

// The last byte in [begin, end) that is one of Cs, or nullptr when there is none.
template <char... Cs> inline const char* findLastAny(const char* begin, const char* end) {
#if defined(__SSE2__)
    while (end - begin >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(end - 16));
        __m128i hit = _mm_setzero_si128();
        ((hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, _mm_set1_epi8(Cs)))), ...);
        const int mask = _mm_movemask_epi8(hit);
        if (mask != 0) {
            return end - 16 + (31 - __builtin_clz(static_cast<unsigned>(mask)));
        }
        end -= 16;
    }
#endif
    while (end != begin) {
        --end;
        const auto b = static_cast<unsigned char>(*end);
        if (((b == static_cast<unsigned char>(Cs)) || ...)) {
            return end;
        }
    }
    return nullptr;
}

// Calls f with the offset of each byte C in [p, p + n), in order.
template <char C, class F> inline void forEachOf(const char* p, std::size_t n, F f) {
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i c = _mm_set1_epi8(C);
    for (; n - i >= 16; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, c)));
        while (mask != 0) {
            f(i + static_cast<std::size_t>(__builtin_ctz(mask)));
            mask &= mask - 1;
        }
    }
#endif
    for (; i < n; ++i) {
        if (p[i] == C) {
            f(i);
        }
    }
}

} // namespace report
