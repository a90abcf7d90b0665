#include "logformat/PrintableText.h"

#include <cstring>

namespace logformat {

namespace {

bool IsPlain(uint8_t b, char doubled) {
    return b >= 0x20 && b < 0x7F && b != '\\' && b != static_cast<uint8_t>(doubled);
}

// Both write at p, which the caller has made room for.
char* PutBytes(char* p, std::string_view bytes) {
    std::memcpy(p, bytes.data(), bytes.size());
    return p + bytes.size();
}

char* PutEscaped(char* p, uint8_t b) {
    static constexpr char kHexDigits[] = "0123456789abcdef";
    *p++ = '\\';
    *p++ = 'x';
    *p++ = kHexDigits[b >> 4];
    *p++ = kHexDigits[b & 0x0F];
    return p;
}

}  // namespace

// One resize per text, not per byte: room for the most it can become (a
// byte becomes at most four), and what was not used given back.
void AppendPrintable(std::string& out, std::string_view text, char doubled) {
    const size_t start = out.size();
    out.resize(start + 4 * text.size());
    char* p = out.data() + start;
    for (size_t i = 0; i < text.size();) {
        // Runs of plain characters, the common case, go in one copy.
        size_t plain = i;
        while (plain < text.size() && IsPlain(static_cast<uint8_t>(text[plain]), doubled)) ++plain;
        if (plain > i) {
            p = PutBytes(p, text.substr(i, plain - i));
            i = plain;
            continue;
        }
        const uint8_t b = static_cast<uint8_t>(text[i]);
        if (b < 0x80) {
            if (b == '\\') {
                *p++ = '\\';
                *p++ = '\\';
            } else if (IsControlByte(b)) {
                p = PutEscaped(p, b);
            } else if (doubled && b == static_cast<uint8_t>(doubled)) {
                *p++ = doubled;
                *p++ = doubled;
            } else {
                *p++ = static_cast<char>(b);
            }
            ++i;
            continue;
        }
        const size_t n = Utf8SequenceLength(text, i);
        if (IsC1Sequence(text, i, n)) {
            p = PutEscaped(p, b);
            p = PutEscaped(p, static_cast<uint8_t>(text[i + 1]));
        } else if (n == 0) {
            p = PutEscaped(p, b);  // not UTF-8: a lone C1 byte is a control to a terminal in 8-bit mode
        } else {
            p = PutBytes(p, text.substr(i, n));
        }
        i += n == 0 ? 1 : n;
    }
    out.resize(static_cast<size_t>(p - out.data()));
}

std::string PrintableText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    AppendPrintable(out, text);
    return out;
}

}  // namespace logformat
