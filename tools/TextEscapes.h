// How texts from packets are written in each output format. Nothing a
// packet holds reaches the output as a control character: C0 controls,
// DEL and C1 controls (U+0080 to U+009F, and the lone bytes 0x80 to 0x9F a
// terminal in 8-bit mode takes for them) are always escaped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "logformat/PrintableText.h"
#include "tools/ByteRange.h"

namespace dumptool {

// A JSON string literal, quotes included. Control characters (C1 too), '"'
// and '\' are escaped; each byte that is not part of a well-formed UTF-8
// sequence becomes U+FFFD, written \ufffd.
void AppendJsonString(std::string& out, std::string_view text);
std::string JsonString(std::string_view text);
// The same without the quotes, for a text written in slices.
void AppendJsonChars(std::string& out, std::string_view text);

// For the text, list and CSV formats: the log's printable rule.
using logformat::AppendPrintable;
using logformat::PrintableText;

// One CSV field of the printable text: quoted when it holds a comma or a
// quote or has leading or trailing blanks, with quotes doubled (RFC 4180).
bool CsvNeedsQuotes(std::string_view text);
// The printable text of a piece of a field, quotes doubled.
void AppendCsvChars(std::string& out, std::string_view text);
std::string CsvField(std::string_view text);

// Two lower-case hex digits per byte, nothing between.
void AppendHex(std::string& out, const uint8_t* data, size_t length);
std::string HexString(const uint8_t* data, size_t length);
// The same for data at offset base of an entry, each byte that lies in
// hidden (sorted, not overlapping, by entry offset) written as **.
void AppendHex(std::string& out, const uint8_t* data, size_t length, size_t base,
               std::span<const ByteRange> hidden);

// Lines of "OOOOOOOO  hh hh ... |ascii|", 16 bytes a line, each line
// prefixed with indent; offsets count from base. A byte in hidden shows
// as ** and as * in the text column.
std::string HexDump(const uint8_t* data, size_t length, std::string_view indent, size_t base = 0,
                    std::span<const ByteRange> hidden = {});

// Terminal columns of a printable text: two for wide (CJK) characters,
// none for combining marks, one for any other character and for each byte
// that is not part of well-formed UTF-8.
size_t DisplayWidth(std::string_view text);
// DisplayWidth(PrintableText(text)), without building the text.
size_t PrintableWidth(std::string_view text);
// The longest prefix of text, in bytes, that takes at most width columns
// and ends between two characters.
size_t PrefixOfWidth(std::string_view text, size_t width);

}  // namespace dumptool
