#include "tools/TextEscapes.h"

#include <utf8proc.h>

#include <cstring>

namespace dumptool {

using logformat::IsC1Sequence;
using logformat::IsControlByte;
using logformat::Utf8SequenceLength;

namespace {

const char kHexDigits[] = "0123456789abcdef";

// Writes into room made at the end of out for the most a text can become,
// and gives back what it did not use: one resize per text, not per byte.
class Room {
public:
    // most must be a true upper bound, since the Put methods check nothing. The resize may move
    // the string's storage, so the text being written must not be a view into out, and out must
    // not be changed elsewhere while the Room lives.
    Room(std::string& out, size_t most) : out_(out), start_(out.size()) {
        out.resize(start_ + most);
        p_ = out.data() + start_;
    }
    // Cuts the string after the last byte written. Until this runs, out still ends in unused
    // filler.
    ~Room() { out_.resize(static_cast<size_t>(p_ - out_.data())); }
    Room(const Room&) = delete;
    Room& operator=(const Room&) = delete;

    void Put(char c) { *p_++ = c; }
    void Put(std::string_view text) {
        std::memcpy(p_, text.data(), text.size());
        p_ += text.size();
    }
    void Hex(uint8_t b) {
        *p_++ = kHexDigits[b >> 4];
        *p_++ = kHexDigits[b & 0x0F];
    }

private:
    std::string& out_;
    size_t start_;
    char* p_;
};

}  // namespace

// A byte becomes at most six (\u00NN, \ufffd).
void AppendJsonChars(std::string& out, std::string_view text) {
    Room room(out, 6 * text.size());
    for (size_t i = 0; i < text.size();) {
        const uint8_t b = static_cast<uint8_t>(text[i]);
        if (b >= 0x20 && b < 0x7F && b != '"' && b != '\\') {
            room.Put(static_cast<char>(b));
            ++i;
            continue;
        }
        const size_t n = Utf8SequenceLength(text, i);
        if (n == 0) {
            room.Put("\\ufffd");
            ++i;
            continue;
        }
        if (n > 1) {
            if (IsC1Sequence(text, i, n)) {
                room.Put("\\u00");
                room.Hex(static_cast<uint8_t>(text[i + 1]));
            } else {
                room.Put(text.substr(i, n));
            }
            i += n;
            continue;
        }
        switch (b) {
            case '"':
                room.Put("\\\"");
                break;
            case '\\':
                room.Put("\\\\");
                break;
            case '\b':
                room.Put("\\b");
                break;
            case '\f':
                room.Put("\\f");
                break;
            case '\n':
                room.Put("\\n");
                break;
            case '\r':
                room.Put("\\r");
                break;
            case '\t':
                room.Put("\\t");
                break;
            default:
                room.Put("\\u00");
                room.Hex(b);
        }
        ++i;
    }
}

void AppendJsonString(std::string& out, std::string_view text) {
    out += '"';
    AppendJsonChars(out, text);
    out += '"';
}

std::string JsonString(std::string_view text) {
    std::string out;
    AppendJsonString(out, text);
    return out;
}

// Escaping adds no comma, quote or blank, so the raw text decides.
bool CsvNeedsQuotes(std::string_view text) {
    // front() and back() need at least one character.
    if (text.empty()) return false;
    if (text.front() == ' ' || text.back() == ' ') return true;
    // Line breaks need no test, since AppendCsvChars writes them as \x0a and \x0d.
    for (char c : text)
        if (c == ',' || c == '"') return true;
    return false;
}

void AppendCsvChars(std::string& out, std::string_view text) { AppendPrintable(out, text, '"'); }

// The decision to quote needs the whole text, while AppendCsvChars can take it piece by piece.
std::string CsvField(std::string_view text) {
    std::string out;
    const bool quote = CsvNeedsQuotes(text);
    if (quote) out += '"';
    AppendCsvChars(out, text);
    if (quote) out += '"';
    return out;
}

void AppendHex(std::string& out, const uint8_t* data, size_t length) {
    const size_t at = out.size();
    out.resize(at + 2 * length);
    char* p = out.data() + at;
    for (size_t i = 0; i < length; ++i) {
        *p++ = kHexDigits[data[i] >> 4];
        *p++ = kHexDigits[data[i] & 0x0F];
    }
}

namespace {

// Answers for rising offsets whether one lies in the hidden ranges.
class HiddenCursor {
public:
    explicit HiddenCursor(std::span<const ByteRange> hidden) : hidden_(hidden) {}
    bool Hides(size_t offset) {
        while (next_ < hidden_.size() && hidden_[next_].End() <= offset) ++next_;
        return next_ < hidden_.size() && hidden_[next_].offset <= offset;
    }

private:
    std::span<const ByteRange> hidden_;
    size_t next_ = 0;
};

}  // namespace

void AppendHex(std::string& out, const uint8_t* data, size_t length, size_t base,
               std::span<const ByteRange> hidden) {
    if (hidden.empty()) {
        AppendHex(out, data, length);
        return;
    }
    HiddenCursor cursor(hidden);
    Room room(out, 2 * length);
    for (size_t i = 0; i < length; ++i) {
        if (cursor.Hides(base + i))
            room.Put("**");
        else
            room.Hex(data[i]);
    }
}

std::string HexString(const uint8_t* data, size_t length) {
    std::string out;
    AppendHex(out, data, length);
    return out;
}

std::string HexDump(const uint8_t* data, size_t length, std::string_view indent, size_t base,
                    std::span<const ByteRange> hidden) {
    std::string out;
    HiddenCursor hexCursor(hidden), textCursor(hidden);
    {
        constexpr size_t kLine = 8 + 2 + 16 * 3 + 1 + 2 + 16 + 2;
        Room room(out, (length / 16 + 1) * (indent.size() + kLine));
        for (size_t line = 0; line < length; line += 16) {
            room.Put(indent);
            const size_t offset = base + line;
            for (int shift = 28; shift >= 0; shift -= 4) room.Put(kHexDigits[(offset >> shift) & 0x0F]);
            room.Put("  ");
            for (size_t i = line; i < line + 16; ++i) {
                if (i >= length)
                    room.Put("   ");
                else if (hexCursor.Hides(base + i))
                    room.Put("** ");
                else {
                    room.Hex(data[i]);
                    room.Put(' ');
                }
                if (i == line + 7) room.Put(' ');
            }
            room.Put(" |");
            for (size_t i = line; i < line + 16 && i < length; ++i) {
                if (textCursor.Hides(base + i))
                    room.Put('*');
                else
                    room.Put((data[i] >= 0x20 && data[i] < 0x7F) ? static_cast<char>(data[i]) : '.');
            }
            room.Put("|\n");
        }
    }
    return out;
}

namespace {

// Walks text character by character: fn(bytes, columns) answers false to stop.
template <class Fn>
void ForEachColumnStep(std::string_view text, Fn&& fn) {
    for (size_t i = 0; i < text.size();) {
        const uint8_t b = static_cast<uint8_t>(text[i]);
        if (b < 0x80) {
            if (!fn(size_t{1}, size_t{1})) return;
            ++i;
            continue;
        }
        const size_t n = Utf8SequenceLength(text, i);
        // A byte outside well-formed UTF-8 counts as one column and is not given to utf8proc.
        size_t columns = 1;
        if (n > 0) {
            utf8proc_int32_t code = 0;
            utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data() + i),
                             static_cast<utf8proc_ssize_t>(n), &code);
            // Gives 0 for a combining mark and 2 for a wide character.
            columns = static_cast<size_t>(utf8proc_charwidth(code));
        }
        if (!fn(n == 0 ? size_t{1} : n, columns)) return;
        i += n == 0 ? 1 : n;
    }
}

}  // namespace

size_t DisplayWidth(std::string_view text) {
    size_t width = 0;
    ForEachColumnStep(text, [&](size_t, size_t columns) {
        width += columns;
        return true;
    });
    return width;
}

// Measures the unquoted form, where quotes are not doubled. A tab counts 4 and a backslash 2, so
// "a", tab, "b" is 6 columns wide.
size_t PrintableWidth(std::string_view text) {
    constexpr size_t kEscape = 4;  // \xNN
    size_t width = 0;
    for (size_t i = 0; i < text.size();) {
        const uint8_t b = static_cast<uint8_t>(text[i]);
        if (b < 0x80) {
            width += b == '\\' ? 2 : IsControlByte(b) ? kEscape : 1;
            ++i;
            continue;
        }
        const size_t n = Utf8SequenceLength(text, i);
        if (IsC1Sequence(text, i, n)) {
            width += 2 * kEscape;
        } else if (n == 0) {
            width += kEscape;
        } else {
            utf8proc_int32_t code = 0;
            utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data() + i),
                             static_cast<utf8proc_ssize_t>(n), &code);
            width += static_cast<size_t>(utf8proc_charwidth(code));
        }
        i += n == 0 ? 1 : n;
    }
    return width;
}

size_t PrefixOfWidth(std::string_view text, size_t width) {
    size_t bytes = 0;
    size_t used = 0;
    ForEachColumnStep(text, [&](size_t n, size_t columns) {
        // With width 3 and two wide characters, the first uses 2 and the second would reach 4, so
        // the result is the 3 bytes of the first. A combining mark adds 0 and therefore stays with
        // its base even when the width is used up.
        if (used + columns > width) return false;
        used += columns;
        bytes += n;
        return true;
    });
    return bytes;
}

}  // namespace dumptool
