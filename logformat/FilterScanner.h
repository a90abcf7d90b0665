// The filter language's tokens, read one at a time from the expression.
// A fault is thrown as FilterFailure, which the parser turns into an error.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace logformat {

struct FilterFailure {
    size_t pos;  // byte offset
    std::string message;
};

// A value as written: a number, true/false, or a quoted text.
struct FilterLiteral {
    bool quoted = false;
    bool isNumber = false;  // unquoted, or quoted and reading as a number
    double number = 0;
    std::string text;  // a quoted text, or an unquoted value's spelling
    size_t pos = 0;
};

class FilterScanner {
public:
    explicit FilterScanner(std::string_view text) : text_(text) {}

    void SkipBlanks();
    bool AtEnd() const { return pos_ >= text_.size(); }
    size_t Pos() const { return pos_; }
    void Rewind(size_t pos) { pos_ = pos; }
    char Peek(size_t ahead = 0) const { return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0'; }
    // symbol exactly, consumed when there.
    bool Take(std::string_view symbol);
    // word without regard to ASCII case, not followed by a word character.
    bool TakeKeyword(std::string_view word);
    // A name: a letter or "_", then letters, digits, "_" and "."; empty when
    // none starts here.
    std::string_view TakeName();
    // A body field's name after "body.": a quoted text, or a run of any
    // characters but blanks, controls and the language's own symbols.
    std::string TakeFieldName();
    // A quoted text; the scanner is at its opening quote.
    std::string TakeQuoted();
    // A number, true, false or a quoted text; throws missing when none is
    // here.
    FilterLiteral TakeLiteral(std::string_view missing);
    // The text of what starts here, for messages: a word, a symbol or a
    // character.
    std::string_view TokenHere() const;

    [[noreturn]] void Fail(size_t pos, std::string message) const;

private:
    bool TakeNumber(FilterLiteral& literal);

    std::string_view text_;
    size_t pos_ = 0;
};

// A whole text that reads as a number of the language (decimal, with an
// optional "-", fraction and exponent, or 0x hex).
bool ReadFilterNumber(std::string_view text, double& number);

// The bytes of the character at text[i]: a well-formed UTF-8 sequence, or
// 1 for a byte outside one (wellFormed false).
size_t FilterCharacterLength(std::string_view text, size_t i, bool& wellFormed);
// A character that shows nothing of itself, or moves the cursor: C0 and C1
// controls, DEL, and bytes outside well-formed UTF-8.
bool FilterCharacterIsControl(std::string_view character, bool wellFormed);
// The column of text[pos], from 1: one a character, and one for each byte
// outside well-formed UTF-8.
size_t FilterColumn(std::string_view text, size_t pos);
// A piece of the expression as a message shows it: controls as \xNN, cut
// to 40 characters; and the same in quotes.
std::string PrintablePiece(std::string_view text);
std::string QuotedPiece(std::string_view text);

// Pieces of a message, joined by appending: g++ 12 at -O3 warns falsely on
// chains of +.
std::string JoinText(std::initializer_list<std::string_view> parts);

}  // namespace logformat
