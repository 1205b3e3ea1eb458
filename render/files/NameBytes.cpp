/*
 * Turns file names from bytes into QString text and back without losing a byte. FileNameText takes
 * one UTF-8 sequence at a time, and a byte that Utf8Sequence rejects becomes 0xDC00 plus its
 * value, which FileNameBytes turns back into that byte. The round trip rests on Utf8Sequence
 * rejecting encoded surrogates: otherwise valid sequences could give the same marks.
 */
#include "NameBytes.h"

namespace {

// The length of the UTF-8 sequence at the start of `bytes` and its code point, or 0 when it is not
// one: overlong forms, surrogates and values past U+10FFFF are not.
int Utf8Sequence(std::string_view bytes, char32_t& code) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char first = byte(0);
    if (first < 0x80) {
        code = first;
        return 1;
    }
    // 80 to BF only continue a sequence, C0 and C1 could only start overlong forms, and F5 up
    // would pass U+10FFFF.
    if (first < 0xC2 || first > 0xF4) return 0;
    const int length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : 2;
    static constexpr char32_t Least[] = {0, 0, 0x80, 0x800, 0x10000};
    const char32_t least = Least[length];
    // Keeps the lead byte's payload bits: the mask is 0x1F, 0x0F or 0x07 for two, three or four
    // bytes.
    code = first & (0x7Fu >> length);
    if (bytes.size() < static_cast<std::size_t>(length)) return 0;
    for (int i = 1; i < length; ++i) {
        if ((byte(static_cast<std::size_t>(i)) & 0xC0) != 0x80) return 0;
        code = code << 6 | (byte(static_cast<std::size_t>(i)) & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

}  // namespace

QString FileNameText(std::string_view bytes) {
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    while (!bytes.empty()) {
        char32_t code = 0;
        const int length = Utf8Sequence(bytes, code);
        if (length == 0) {
            // Only one byte goes, so what follows is tried afresh: E2 41 gives U+DCE2, then A.
            text += QChar(static_cast<char16_t>(0xDC00 + static_cast<unsigned char>(bytes[0])));
            bytes.remove_prefix(1);
            continue;
        }
        if (code >= 0x10000) {
            text += QChar(QChar::highSurrogate(code));
            text += QChar(QChar::lowSurrogate(code));
        } else {
            text += QChar(static_cast<char16_t>(code));
        }
        bytes.remove_prefix(static_cast<std::size_t>(length));
    }
    return text;
}

std::string FileNameBytes(const QString& name) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(name.size()));
    const auto put = [&](unsigned value) { bytes += static_cast<char>(value); };
    for (qsizetype i = 0; i < name.size(); ++i) {
        char32_t code = name[i].unicode();
        // Pairs come first, as a real pair's low half may fall in the marked range: U+1F480 is
        // D83D DC80.
        if (QChar::isHighSurrogate(code) && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(name[i], name[i + 1]);
            ++i;
        } else if (code >= 0xDC80 && code <= 0xDCFF) {
            put(code - 0xDC00);  // a byte that was not UTF-8
            continue;
        } else if (QChar::isSurrogate(code)) {
            code = QChar::ReplacementCharacter;  // no name read here holds one
        }
        if (code < 0x80) {
            put(code);
            continue;
        }
        const int length = code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
        // For U+20AC, length 3, 0xF00 >> 3 leaves E0 in the low byte, and the bytes come out as E2
        // 82 AC.
        put((0xF00u >> length & 0xFF) | code >> (6 * (length - 1)));  // 110..., 1110..., 11110...
        for (int shift = 6 * (length - 2); shift >= 0; shift -= 6) put(0x80 | (code >> shift & 0x3F));
    }
    return bytes;
}
