// What one cell of a body table shows, in the log window's grid and in
// commlog-dump's output alike.
#pragma once

#include <string>

#include "logformat/MaskFields.h"

namespace logformat {

// The type character of a raw field.
constexpr char kRawFieldType = 'R';

// A raw field shows its byte length, never its bytes and never the mask (a
// length tells nothing secret); any other field its value as text, or
// kMaskedText when masked. Field is a body unpacker's current field:
// GetFieldType(), GetRawLength() and GetValue().ToText(). The value is read
// even when it is masked, so an unpacker sees the same calls either way.
template <class Field>
std::string CellText(Field& field, bool masked) {
    if (field.GetFieldType() == kRawFieldType) return std::to_string(field.GetRawLength());
    std::string text = field.GetValue().ToText();
    if (masked) return kMaskedText;
    return text;
}

}  // namespace logformat
