/*
 * Converts runs of three-byte pixels, blue first, into the 16-, 30- or 32-bit pixels of a screen
 * copy. ScreenCopyFormat reduces the backing store's format to one of four, and ConvertToScreen
 * picks the converter by that result. On x86 each converter takes four pixels per step if the
 * processor has SSSE3, and a plain loop finishes the run; otherwise the plain loop does it all.
 * Both routes must give identical pixels, since one run can mix them.
 */
#include "ScreenPixels.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

// Each result other than RGB32 needs its own case in ConvertToScreen, whose default writes
// four-byte pixels.
QImage::Format ScreenCopyFormat(QImage::Format backingStore) {
    switch (backingStore) {
    case QImage::Format_RGB16: return QImage::Format_RGB16;
    case QImage::Format_RGB30:
    case QImage::Format_A2RGB30_Premultiplied: return QImage::Format_RGB30;
    case QImage::Format_BGR30:
    case QImage::Format_A2BGR30_Premultiplied: return QImage::Format_BGR30;
    default: return QImage::Format_RGB32;
    }
}

namespace {

// Repeating the top two bits at the bottom spreads 0..255 over the full 0..1023: 255 gives 1020 |
// 3 = 1023, and 128 gives 512 | 2 = 514.
constexpr std::uint32_t Ten(std::uint8_t c) { return std::uint32_t(c) << 2 | c >> 6; }

void ToRgb32Plain(const std::uint8_t* from, std::uint32_t* to, std::int32_t count) {
    for (; count > 0; --count, from += 3)
        *to++ = 0xFF000000u | std::uint32_t(from[2]) << 16 | std::uint32_t(from[1]) << 8 | from[0];
}

void ToRgb30Plain(const std::uint8_t* from, std::uint32_t* to, std::int32_t count, bool redHigh) {
    const int redShift = redHigh ? 20 : 0, blueShift = redHigh ? 0 : 20;
    for (; count > 0; --count, from += 3)
        *to++ = 0xC0000000u | Ten(from[2]) << redShift | Ten(from[1]) << 10 | Ten(from[0]) << blueShift;
}

// Keeps the top 5, 6 and 5 bits: red 255, green 128, blue 8 become 31, 32 and 1, packed as 0xFC01.
void ToRgb16Plain(const std::uint8_t* from, std::uint16_t* to, std::int32_t count) {
    for (; count > 0; --count, from += 3)
        *to++ = static_cast<std::uint16_t>((from[2] >> 3) << 11 | (from[1] >> 2) << 5 | from[0] >> 3);
}

#if defined(__x86_64__) || defined(__i386__)
// Four pixels per step: one byte shuffle turns 12 bytes into four words 0x00RRGGBB (or 0x00BBGGRR),
// which are then widened or narrowed in place. Each load reads 16 bytes, so the loops stop while 6
// pixels (18 bytes) are still ahead and never read past the pixels they were given.
#define ORMELIN_SHUFFLED [[gnu::target("ssse3")]]

ORMELIN_SHUFFLED inline __m128i Words(const std::uint8_t* from, bool redHigh) {
    // An index of -1 makes a zero byte, which leaves the top byte of each word free for the
    // callers' padding.
    const __m128i order = redHigh ? _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1)
                                  : _mm_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1);
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from)), order);
}

ORMELIN_SHUFFLED void ToRgb32Shuffled(const std::uint8_t* from, std::uint32_t* to, std::int32_t count) {
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (; count >= 6; count -= 4, from += 12, to += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_or_si128(Words(from, true), opaque));
    // The pointers and count have advanced with the loop, so this takes up where it stopped: of 10
    // pixels, steps at 10 and 6 leave 2; of 9, one step leaves 5.
    ToRgb32Plain(from, to, count);
}

// Each channel c of 0x00HHMMLL goes to ten bits, c << 2 | c >> 6, at 20, 10 and 0.
ORMELIN_SHUFFLED void ToRgb30Shuffled(const std::uint8_t* from, std::uint32_t* to, std::int32_t count, bool redHigh) {
    const __m128i padding = _mm_set1_epi32(static_cast<int>(0xC0000000u));
    const __m128i low = _mm_set1_epi32(0xFF), middle = _mm_set1_epi32(0xFF00), high = _mm_set1_epi32(0xFF0000);
    const __m128i topLow = _mm_set1_epi32(0xC0), topMiddle = _mm_set1_epi32(0xC000), topHigh = _mm_set1_epi32(0xC00000);
    for (; count >= 6; count -= 4, from += 12, to += 4) {
        const __m128i w = Words(from, redHigh);
        __m128i v = _mm_or_si128(padding, _mm_slli_epi32(_mm_and_si128(w, low), 2));
        v = _mm_or_si128(v, _mm_srli_epi32(_mm_and_si128(w, topLow), 6));
        // The middle byte starts at bit 8 and its ten-bit field at bit 10, so c << 2 needs a shift
        // of only 4. For 0x80 this gives 512 << 10, and the next line adds 2 << 10, making 514 as
        // Ten does.
        v = _mm_or_si128(v, _mm_slli_epi32(_mm_and_si128(w, middle), 4));
        v = _mm_or_si128(v, _mm_slli_epi32(_mm_srli_epi32(_mm_and_si128(w, topMiddle), 14), 10));
        v = _mm_or_si128(v, _mm_slli_epi32(_mm_and_si128(w, high), 6));
        v = _mm_or_si128(v, _mm_slli_epi32(_mm_srli_epi32(_mm_and_si128(w, topHigh), 22), 20));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), v);
    }
    ToRgb30Plain(from, to, count, redHigh);
}

// The top 5, 6 and 5 bits of 0x00RRGGBB at 11, 5 and 0, then the low halves of the four words.
ORMELIN_SHUFFLED void ToRgb16Shuffled(const std::uint8_t* from, std::uint16_t* to, std::int32_t count) {
    const __m128i red = _mm_set1_epi32(0xF80000), green = _mm_set1_epi32(0xFC00), blue = _mm_set1_epi32(0xF8);
    const __m128i halves = _mm_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1);
    for (; count >= 6; count -= 4, from += 12, to += 4) {
        const __m128i w = Words(from, true);
        __m128i v = _mm_srli_epi32(_mm_and_si128(w, red), 8);
        v = _mm_or_si128(v, _mm_srli_epi32(_mm_and_si128(w, green), 5));
        v = _mm_or_si128(v, _mm_srli_epi32(_mm_and_si128(w, blue), 3));
        // Stores only the lower 8 bytes, exactly four 16-bit pixels, so nothing beyond them in the
        // row is overwritten.
        _mm_storel_epi64(reinterpret_cast<__m128i*>(to), _mm_shuffle_epi8(v, halves));
    }
    ToRgb16Plain(from, to, count);
}

bool Shuffles() {
    // The processor is asked once and the answer kept. The shuffled functions are compiled for
    // SSSE3 whatever the rest of the build targets, so they must not run without this check.
    static const bool supported = __builtin_cpu_supports("ssse3");
    return supported;
}

void ToRgb32(const std::uint8_t* from, std::uint32_t* to, std::int32_t count) {
    if (Shuffles()) ToRgb32Shuffled(from, to, count);
    else ToRgb32Plain(from, to, count);
}
void ToRgb30(const std::uint8_t* from, std::uint32_t* to, std::int32_t count, bool redHigh) {
    if (Shuffles()) ToRgb30Shuffled(from, to, count, redHigh);
    else ToRgb30Plain(from, to, count, redHigh);
}
void ToRgb16(const std::uint8_t* from, std::uint16_t* to, std::int32_t count) {
    if (Shuffles()) ToRgb16Shuffled(from, to, count);
    else ToRgb16Plain(from, to, count);
}
#else
void ToRgb32(const std::uint8_t* from, std::uint32_t* to, std::int32_t count) { ToRgb32Plain(from, to, count); }
void ToRgb30(const std::uint8_t* from, std::uint32_t* to, std::int32_t count, bool redHigh) {
    ToRgb30Plain(from, to, count, redHigh);
}
void ToRgb16(const std::uint8_t* from, std::uint16_t* to, std::int32_t count) { ToRgb16Plain(from, to, count); }
#endif

}  // namespace

// `format` must be the one `to` was allocated with, since it decides whether a pixel takes two or
// four bytes. A count of zero or less writes nothing.
void ConvertToScreen(const std::uint8_t* from, std::uint8_t* to, std::int32_t count, QImage::Format format) {
    switch (format) {
    case QImage::Format_RGB16: ToRgb16(from, reinterpret_cast<std::uint16_t*>(to), count); break;
    case QImage::Format_RGB30: ToRgb30(from, reinterpret_cast<std::uint32_t*>(to), count, true); break;
    case QImage::Format_BGR30: ToRgb30(from, reinterpret_cast<std::uint32_t*>(to), count, false); break;
    default: ToRgb32(from, reinterpret_cast<std::uint32_t*>(to), count); break;
    }
}
