// How texts from packets are written in each output format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace dumptool {

// A JSON string literal, quotes included. Control characters, '"' and '\'
// are escaped; each byte that is not part of a well-formed UTF-8 sequence
// becomes U+FFFD, written \ufffd.
void AppendJsonString(std::string& out, std::string_view text);
std::string JsonString(std::string_view text);

// One CSV field: quoted when it holds a comma, a quote, CR, LF or leading or
// trailing blanks, with quotes doubled.
std::string CsvField(std::string_view text);

// For the text format: control bytes and DEL as \xNN, backslash as \\, so
// that a value stays on its line.
std::string PrintableText(std::string_view text);

// Two lower-case hex digits per byte, nothing between.
std::string HexString(const uint8_t* data, size_t length);

// Lines of "OOOOOOOO  hh hh ... |ascii|", 16 bytes a line, each line
// prefixed with indent; offsets count from base.
std::string HexDump(const uint8_t* data, size_t length, std::string_view indent, size_t base = 0);

// Code points of well-formed UTF-8, other bytes one each: column widths.
size_t DisplayWidth(std::string_view text);

}  // namespace dumptool
