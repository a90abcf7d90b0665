// What one cell of a body table shows, in the log window's grid and in
// commlog-dump's output alike.
#pragma once

#include <string>

#include "logformat/MaskFields.h"

namespace logformat {

// The type character of a raw field.
constexpr char kRawFieldType = 'R';

// A raw field shows its byte length, never its bytes and never the mask (a
// length tells nothing secret); any other field its value, or kMaskedText
// when masked.
enum class CellShows { Length, Mask, Value };
constexpr CellShows CellShowsFor(char fieldType, bool masked) {
    if (fieldType == kRawFieldType) return CellShows::Length;
    return masked ? CellShows::Mask : CellShows::Value;
}

// The rule above for a body unpacker's current field: GetFieldType(),
// GetRawLength() and GetValue(), whose value type can be made from an
// integer and from a text and answers ToText(). The value is read even when
// it is masked, so an unpacker sees the same calls either way.
//
// CellValue is what the cell holds before it is turned into text, for a
// grid that builds the text only when the cell is drawn or read; CellText
// is that text.
//
// Every answer is made in the caller's place (no value is moved on its way
// out): a grid fills a million cells with it.
template <class Field>
auto CellValue(Field& field, bool masked) -> decltype(field.GetValue()) {
    using Value = decltype(field.GetValue());
    switch (CellShowsFor(field.GetFieldType(), masked)) {
        case CellShows::Length:
            return Value(field.GetRawLength());
        case CellShows::Mask: {
            (void)field.GetValue();
            // Copied from one made once: made from the text, the value would
            // copy the text twice, the second time from bytes just written.
            static const Value maskedValue(kMaskedText);
            return maskedValue;
        }
        case CellShows::Value:
            break;
    }
    return field.GetValue();
}

template <class Field>
std::string CellText(Field& field, bool masked) {
    return CellValue(field, masked).ToText();
}

}  // namespace logformat
