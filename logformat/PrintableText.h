// Texts from packets made printable, for commlog-dump's text, list and CSV
// output and for the record list's cells and copies alike. Nothing a packet
// holds comes out as a control character: C0 controls, DEL and C1 controls
// (U+0080 to U+009F, and the lone bytes 0x80 to 0x9F a terminal in 8-bit
// mode takes for them) are always escaped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace logformat {

constexpr bool IsUtf8Continuation(uint8_t b) { return (b & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 sequence at text[i], or 0 (RFC 3629:
// no overlong forms, no surrogates, nothing above U+10FFFF).
inline size_t Utf8SequenceLength(std::string_view text, size_t i) {
    const auto at = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
    const uint8_t b = at(i);
    const size_t left = text.size() - i;
    if (b < 0x80) return 1;
    if (b >= 0xC2 && b <= 0xDF) return left >= 2 && IsUtf8Continuation(at(i + 1)) ? 2 : 0;
    if (b >= 0xE0 && b <= 0xEF) {
        if (left < 3) return 0;
        const uint8_t b1 = at(i + 1);
        const uint8_t lo = b == 0xE0 ? 0xA0 : 0x80;
        const uint8_t hi = b == 0xED ? 0x9F : 0xBF;
        return b1 >= lo && b1 <= hi && IsUtf8Continuation(at(i + 2)) ? 3 : 0;
    }
    if (b >= 0xF0 && b <= 0xF4) {
        if (left < 4) return 0;
        const uint8_t b1 = at(i + 1);
        const uint8_t lo = b == 0xF0 ? 0x90 : 0x80;
        const uint8_t hi = b == 0xF4 ? 0x8F : 0xBF;
        return b1 >= lo && b1 <= hi && IsUtf8Continuation(at(i + 2)) && IsUtf8Continuation(at(i + 3)) ? 4 : 0;
    }
    return 0;
}

// Whether the sequence of n bytes at text[i] is a C1 control: U+0080 to
// U+009F are encoded as C2 80 to C2 9F.
inline bool IsC1Sequence(std::string_view text, size_t i, size_t n) {
    return n == 2 && static_cast<uint8_t>(text[i]) == 0xC2 && static_cast<uint8_t>(text[i + 1]) <= 0x9F;
}

constexpr bool IsControlByte(uint8_t b) { return b < 0x20 || b == 0x7F; }

// Every control byte or character as \xNN (a C1 character as its two bytes,
// \xc2\xNN), and so every byte that is not part of well-formed UTF-8;
// backslash as \\. A value stays on its line and in its cell, reads back
// unambiguously, and the text is always valid UTF-8. doubled, when set, is
// a quote character written twice, as CSV wants.
void AppendPrintable(std::string& out, std::string_view text, char doubled = '\0');
std::string PrintableText(std::string_view text);

}  // namespace logformat
