/*
 * Reads a filter's text piece by piece for the parser, and holds the number, UTF-8 and message
 * helpers that go with it. There is no separate token pass: the caller asks for what may stand at
 * the current position, and a failed attempt leaves that position unchanged so that something else
 * can be tried. Malformed input such as an unclosed quote or a broken number does not count as a
 * failed attempt but throws. Positions are byte offsets throughout, and are turned into character
 * columns for display.
 */
#include "logformat/FilterScanner.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "logformat/AsciiCase.h"

namespace logformat {

namespace {

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsHexDigit(char c) { return IsDigit(c) || (LowerAscii(c) >= 'a' && LowerAscii(c) <= 'f'); }
constexpr bool IsLetter(char c) { return (LowerAscii(c) >= 'a' && LowerAscii(c) <= 'z') || c == '_'; }
constexpr bool IsWordChar(char c) { return IsLetter(c) || IsDigit(c); }
constexpr bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
constexpr bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }

constexpr std::string_view kSymbolChars = "()!=<>~{}\"&|,";
constexpr bool IsFieldNameChar(char c) {
    return !IsBlank(c) && !IsControl(c) && kSymbolChars.find(c) == std::string_view::npos;
}

// The length of the number syntax at the start of text; 0 when none.
size_t NumberLength(std::string_view text) {
    size_t i = 0;
    const auto digits = [&](auto accept) {
        const size_t start = i;
        while (i < text.size() && accept(text[i])) ++i;
        return i > start;
    };
    if (i < text.size() && text[i] == '-') ++i;
    // A prefix without hex digits gives 0, not the length of the leading "0", so a bare "0x" is no
    // number at all.
    if (text.substr(i, 2) == "0x" || text.substr(i, 2) == "0X") {
        i += 2;
        return digits(IsHexDigit) ? i : 0;
    }
    if (!digits(IsDigit)) return 0;
    // The dot belongs to the number only with a digit behind it. "1.5" has length 3, but "1..5"
    // has length 1, which leaves the ".." for ranges.
    if (i + 1 < text.size() && text[i] == '.' && IsDigit(text[i + 1])) {
        ++i;
        digits(IsDigit);
    }
    // An 'e' without digits is given back: for "2e+" the length is 1. TakeNumber then finds the
    // 'e' directly behind the number and rejects the whole word.
    if (i < text.size() && LowerAscii(text[i]) == 'e') {
        const size_t mark = i++;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        if (!digits(IsDigit)) i = mark;
    }
    return i;
}

// text is a whole number of the syntax above.
bool ConvertNumber(std::string_view text, double& number) {
    const bool negative = !text.empty() && text[0] == '-';
    const std::string_view magnitude = text.substr(negative ? 1 : 0);
    // from_chars accepts no "0x" in base 16, so sign and prefix are handled here. More than 64
    // bits is a failure, and values above 2^53 are rounded to the nearest double.
    if (magnitude.size() > 2 && LowerAscii(magnitude[1]) == 'x') {
        uint64_t value = 0;
        const auto [end, ec] =
            std::from_chars(magnitude.data() + 2, magnitude.data() + magnitude.size(), value, 16);
        if (ec != std::errc() || end != magnitude.data() + magnitude.size()) return false;
        number = negative ? -static_cast<double>(value) : static_cast<double>(value);
        return true;
    }
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    return ec == std::errc() && end == text.data() + text.size() && std::isfinite(number);
}

}  // namespace

// Gives the byte length of the UTF-8 character at i. A malformed sequence has length 1, so a loop
// stepping by the result always advances and can resume at the next byte.
size_t FilterCharacterLength(std::string_view text, size_t i, bool& wellFormed) {
    // Bytes beyond the end read as 0, which is no continuation byte, so a character cut off by the
    // end of the text is malformed.
    const auto byte = [&](size_t k) { return k < text.size() ? static_cast<unsigned char>(text[k]) : 0u; };
    const unsigned lead = byte(i);
    // The continuation bytes a lead takes, and the range of the first.
    size_t more = 0;
    unsigned low = 0x80;
    unsigned high = 0xbf;
    if (lead >= 0xc2 && lead <= 0xdf) {
        more = 1;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        more = 2;
        // The narrowed ranges for the second byte reject overlong forms (after e0 and f0),
        // surrogates (after ed) and code points above U+10FFFF (after f4).
        low = lead == 0xe0 ? 0xa0 : 0x80;
        high = lead == 0xed ? 0x9f : 0xbf;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        more = 3;
        low = lead == 0xf0 ? 0x90 : 0x80;
        high = lead == 0xf4 ? 0x8f : 0xbf;
    }
    wellFormed = lead < 0x80 || more > 0;
    for (size_t k = 1; k <= more && wellFormed; ++k) {
        const unsigned b = byte(i + k);
        wellFormed = k == 1 ? (b >= low && b <= high) : (b >= 0x80 && b <= 0xbf);
    }
    return wellFormed ? more + 1 : 1;
}

// Malformed bytes count as controls so that PrintablePiece escapes them. The pairs c2 80 to c2 9f
// are the controls U+0080 to U+009F.
bool FilterCharacterIsControl(std::string_view character, bool wellFormed) {
    if (!wellFormed) return true;
    const auto first = static_cast<unsigned char>(character[0]);
    if (character.size() == 1) return first < 0x20 || first == 0x7f;
    return first == 0xc2 && static_cast<unsigned char>(character[1]) < 0xa0;
}

// Columns start at 1 and count characters: with a two-byte character first, byte 3 is column 3. A
// position beyond the end gives the column just after the last character.
size_t FilterColumn(std::string_view text, size_t pos) {
    size_t column = 1;
    bool wellFormed = false;
    for (size_t i = 0; i < pos && i < text.size(); i += FilterCharacterLength(text, i, wellFormed)) ++column;
    return column;
}

std::string PrintablePiece(std::string_view text) {
    constexpr size_t kMaxCharacters = 40;
    std::string out;
    size_t characters = 0;
    bool wellFormed = false;
    for (size_t i = 0; i < text.size(); ++characters) {
        // Tested only while text remains, so exactly 40 characters print without the ellipsis. An
        // escaped character counts as one, however many digits it takes.
        if (characters == kMaxCharacters) {
            out += "\xe2\x80\xa6";
            break;
        }
        const size_t length = FilterCharacterLength(text, i, wellFormed);
        const std::string_view character = text.substr(i, length);
        if (FilterCharacterIsControl(character, wellFormed)) {
            for (const char c : character) {
                constexpr std::string_view kHex = "0123456789abcdef";
                const auto b = static_cast<unsigned char>(c);
                out += "\\x";
                out += kHex[b >> 4];
                out += kHex[b & 0xf];
            }
        } else {
            out += character;
        }
        i += length;
    }
    return out;
}

std::string QuotedPiece(std::string_view text) { return JoinText({"'", PrintablePiece(text), "'"}); }

std::string JoinText(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (const std::string_view part : parts) out += part;
    return out;
}

// The whole text has to be a number: "5" is one, " 5" and "5a" are not. Unlike TakeNumber it
// reports failure by its result, since a quoted text may be anything.
bool ReadFilterNumber(std::string_view text, double& number) {
    return !text.empty() && NumberLength(text) == text.size() && ConvertNumber(text, number);
}

void FilterScanner::SkipBlanks() {
    while (!AtEnd() && IsBlank(text_[pos_])) ++pos_;
}

bool FilterScanner::Take(std::string_view symbol) {
    if (text_.substr(pos_, symbol.size()) != symbol) return false;
    pos_ += symbol.size();
    return true;
}

// The character after the word must not continue it, so "order" does not begin with the keyword
// "or", while "or(" does.
bool FilterScanner::TakeKeyword(std::string_view word) {
    if (!EqualsIgnoreCase(text_.substr(pos_, word.size()), word)) return false;
    if (pos_ + word.size() < text_.size() && IsWordChar(text_[pos_ + word.size()])) return false;
    pos_ += word.size();
    return true;
}

// Dots are taken along, so "body.x" comes back in one piece and the parser splits it. At anything
// but a letter or underscore the result is empty and nothing is consumed.
std::string_view FilterScanner::TakeName() {
    const size_t start = pos_;
    if (AtEnd() || !IsLetter(text_[pos_])) return {};
    while (!AtEnd() && (IsWordChar(text_[pos_]) || text_[pos_] == '.')) ++pos_;
    return text_.substr(start, pos_ - start);
}

// Takes everything except blanks, controls and the language's symbols, so '-' and non-ASCII
// letters may stand unquoted. An empty result is left for the caller to report.
std::string FilterScanner::TakeFieldName() {
    if (Peek() == '"') return TakeQuoted();
    const size_t start = pos_;
    while (!AtEnd() && IsFieldNameChar(text_[pos_])) ++pos_;
    return std::string(text_.substr(start, pos_ - start));
}

// Must be called with the position on the opening quote, which is skipped unchecked. A backslash
// before other characters stays, so the regular expression "\d+" needs no doubling.
std::string FilterScanner::TakeQuoted() {
    const size_t open = pos_++;
    std::string out;
    while (!AtEnd()) {
        const char c = text_[pos_++];
        if (c == '"') return out;
        if (c == '\\' && !AtEnd() && (text_[pos_] == '"' || text_[pos_] == '\\')) {
            out += text_[pos_++];
            continue;
        }
        out += c;
    }
    Fail(open, "the quoted text has no closing '\"'");
}

bool FilterScanner::TakeNumber(FilterLiteral& literal) {
    const size_t length = NumberLength(text_.substr(pos_));
    if (length == 0) return false;
    // "12abc" or "0x1g" is no number, and no name either.
    if (pos_ + length < text_.size() && IsWordChar(text_[pos_ + length])) {
        size_t end = pos_ + length;
        while (end < text_.size() && IsWordChar(text_[end])) ++end;
        Fail(pos_, JoinText({QuotedPiece(text_.substr(pos_, end - pos_)), " is not a number"}));
    }
    // The spelling is kept beside the value, since a text comparison uses it: 007 is the text
    // "007" and the number 7.
    literal.text = std::string(text_.substr(pos_, length));
    if (!ConvertNumber(literal.text, literal.number))
        Fail(pos_, JoinText({"the number ", PrintablePiece(literal.text), " is out of range"}));
    literal.isNumber = true;
    pos_ += length;
    return true;
}

// pos is taken after the blanks, so errors point to the value itself. A quoted text that reads as
// a number carries both forms, and the parser chooses by the field and operator.
FilterLiteral FilterScanner::TakeLiteral(std::string_view missing) {
    SkipBlanks();
    FilterLiteral literal;
    literal.pos = pos_;
    if (Peek() == '"') {
        literal.quoted = true;
        literal.text = TakeQuoted();
        literal.isNumber = ReadFilterNumber(literal.text, literal.number);
        return literal;
    }
    if (TakeNumber(literal)) return literal;
    for (const std::string_view word : {"true", "false"}) {
        if (TakeKeyword(word)) {
            literal.isNumber = true;
            literal.number = word == "true" ? 1 : 0;
            literal.text = std::string(word);
            return literal;
        }
    }
    Fail(pos_, std::string(missing));
}

// Looks ahead for error messages without moving the position.
std::string_view FilterScanner::TokenHere() const {
    if (AtEnd()) return {};
    size_t end = pos_;
    if (IsWordChar(text_[end])) {
        while (end < text_.size() && (IsWordChar(text_[end]) || text_[end] == '.')) ++end;
    } else {
        // One character, all of its UTF-8 bytes.
        ++end;
        while (end < text_.size() && (static_cast<unsigned char>(text_[end]) & 0xc0) == 0x80) ++end;
    }
    return text_.substr(pos_, end - pos_);
}

// Does not return, so callers carry on below it without an else branch.
void FilterScanner::Fail(size_t pos, std::string message) const {
    throw FilterFailure{pos, std::move(message)};
}

}  // namespace logformat
