// Format-independent parts of the body codec: table checks, value texts,
// dispatch by format and the table view of an indexed body.
#include <charconv>
#include <stdexcept>

#include "codec/BodyIndex.h"
#include "codec/BodyText.h"

namespace codec {

// Connects the callers to the two body formats and holds the checks both share. EncodeBody passes
// a table through CheckTable before the chosen encoder, which counts on those limits when it
// narrows sizes. Reading goes through IndexBody, which yields positions only, and CellValue, which
// fetches a single cell from the same bytes. DecodeBody joins the two into a table of texts.
// Malformed bodies give nullopt, while tables that cannot be encoded throw.
bool IsFieldType(uint8_t c) {
    switch (c) {
        case 'I':
        case 'F':
        case 'S':
        case 'C':
        case 'R':
            return true;
        default:
            return false;
    }
}

namespace detail {

void CheckTable(const BizTable& table) {
    if (table.fields.size() > kMaxFieldCount) throw std::length_error("body: more than 65535 fields");
    if (table.rows.size() > kMaxRowCount) throw std::length_error("body: too many rows");
    // Both index functions refuse rows without fields, so such a body could not be read back.
    if (table.fields.empty() && !table.rows.empty()) throw std::invalid_argument("body: rows without fields");
    for (const FieldDef& f : table.fields) {
        if (f.name.size() > kMaxNameLength)
            throw std::length_error("body: field name longer than 255 bytes: " + f.name.substr(0, 32));
        if (!IsFieldType(static_cast<uint8_t>(f.type)))
            throw std::invalid_argument("body: unknown type of field " + f.name);
    }
    for (size_t r = 0; r < table.rows.size(); ++r) {
        // The encoders pair value i of a row with field i without a bounds check, so each row must
        // be exactly as wide as the field list.
        if (table.rows[r].size() != table.fields.size())
            throw std::invalid_argument("body: row " + std::to_string(r) + " has " +
                                        std::to_string(table.rows[r].size()) + " values for " +
                                        std::to_string(table.fields.size()) + " fields");
        // The limit excludes UINT32_MAX itself: Biz2 stores the size plus one in 32 bits, and
        // CellRef uses that number as its null mark.
        for (const std::string& v : table.rows[r])
            if (v.size() >= UINT32_MAX) throw std::length_error("body: value of 4 GiB or more");
    }
}

std::optional<int64_t> ParseInteger(std::string_view text) {
    int64_t v = 0;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, v);
    // from_chars stops at the first character it cannot use, so p must have reached the end: "12a"
    // and "1.5" are refused. So are a leading space or plus sign, and 9223372036854775808, which
    // is one above the int64 range.
    if (text.empty() || ec != std::errc() || p != end) return std::nullopt;
    return v;
}

std::optional<double> ParseFloat(std::string_view text) {
    double v = 0;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, v);
    // Out-of-range texts ("1e999") are refused rather than turned into inf.
    if (text.empty() || ec != std::errc() || p != end) return std::nullopt;
    // Exponents are accepted, so "1e3" gives 1000. The words "inf" and "nan" also parse, as
    // from_chars recognises them.
    return v;
}

// Answers three ways: true for null, false for a value that can be written, and an exception for a
// bad text. Both encoders call it before writing a value, so a false answer guarantees that a
// number parses and a char is exactly one byte.
bool EncodesAsNull(FieldType type, const std::string& text, const std::string& fieldName) {
    switch (type) {
        case FieldType::Integer:
            if (text.empty()) return true;
            if (!ParseInteger(text))
                throw std::invalid_argument("body: field " + fieldName +
                                            ": not an integer: " + text.substr(0, 32));
            return false;
        case FieldType::Float:
            if (text.empty()) return true;
            if (!ParseFloat(text))
                throw std::invalid_argument("body: field " + fieldName +
                                            ": not a number: " + text.substr(0, 32));
            return false;
        case FieldType::Char:
            if (text.empty()) return true;
            if (text.size() != 1)
                throw std::invalid_argument("body: field " + fieldName + ": a char value is one byte");
            return false;
        case FieldType::Text:
        case FieldType::Raw:
            // An empty text or raw value is a real value of length zero, not a null.
            return false;
    }
    throw std::invalid_argument("body: unknown type of field " + fieldName);
}

}  // namespace detail

Bytes EncodeBody(const BizTable& table, BodyFormat format) {
    // Must run before either encoder, as their casts and field lookups do not repeat these checks.
    detail::CheckTable(table);
    return format == BodyFormat::Biz1 ? detail::EncodeBiz1(table) : detail::EncodeBiz2(table);
}

std::optional<BodyIndex> IndexBody(const uint8_t* data, size_t length, BodyFormat format) {
    // Cell offsets are 32-bit; the unpackers take 32-bit lengths anyway.
    if (!data || length == 0 || length > kMaxPacketLength) return std::nullopt;
    return format == BodyFormat::Biz1 ? detail::IndexBiz1(data, length) : detail::IndexBiz2(data, length);
}

Variant CellValue(BodyFormat format, FieldType type, const uint8_t* data, const CellRef& cell) {
    // Has to come before the format readers: a null cell has offset 0 and a length of UINT32_MAX,
    // which they would take as a real range.
    if (cell.IsNull()) return Variant();
    return format == BodyFormat::Biz1 ? detail::Biz1Value(type, data, cell)
                                      : detail::Biz2Value(type, data, cell);
}

// Indexes the body first, so nothing is built from a malformed one. The table holds its own
// strings and does not need data afterwards. A null cell goes through ToText like the others, so
// the table has no separate mark for it.
std::optional<BizTable> DecodeBody(const uint8_t* data, size_t length, BodyFormat format) {
    std::optional<BodyIndex> index = IndexBody(data, length, format);
    if (!index) return std::nullopt;
    BizTable table;
    table.fields = index->fields;
    table.rows.resize(static_cast<size_t>(index->rowCount));
    for (size_t r = 0; r < table.rows.size(); ++r) {
        auto& row = table.rows[r];
        row.reserve(table.fields.size());
        for (size_t f = 0; f < table.fields.size(); ++f)
            row.push_back(CellValue(format, table.fields[f].type, data, index->Cell(r, f)).ToText());
    }
    return table;
}

std::optional<BizTable> DecodeBody(const uint8_t* data, size_t length) {
    if (!data || length == 0) return std::nullopt;
    // The first byte alone picks the format, hence the test for an empty body above. The chosen
    // index function still checks the full magic and version.
    return DecodeBody(data, length, BodyFormatOf(data[0]));
}

}  // namespace codec
