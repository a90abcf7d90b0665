// Checks and text conversions shared by the two body formats. Internal to
// the codec.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "codec/PacketCodec.h"

namespace codec::detail {

// Throws std::invalid_argument or std::length_error when the table cannot be
// encoded in either format (names, counts, row widths).
void CheckTable(const BizTable& table);

// Decimal int64 or a number std::from_chars reads whole; nullopt otherwise.
std::optional<int64_t> ParseInteger(std::string_view text);
std::optional<double> ParseFloat(std::string_view text);

// Checks the text of a value of this type as an encoder input and tells
// whether it is encoded as null (empty Integer, Float or Char). Throws
// std::invalid_argument for a text the type cannot carry.
bool EncodesAsNull(FieldType type, const std::string& text, const std::string& fieldName);

}  // namespace codec::detail
