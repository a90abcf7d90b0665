// Biz2: a textual, column-described body. Column descriptors first, then
// rows of values that are all byte strings with a varint length prefix
// (0 for null, otherwise length + 1); numbers are held as decimal text.
#include <stdexcept>

#include "codec/BodyIndex.h"
#include "codec/BodyText.h"
#include "codec/ByteIo.h"

namespace codec::detail {
namespace {

// Writes a checked table as length-prefixed texts and indexes such a body again. EncodeBiz2 puts
// out the header, the column descriptors, the row count and then the values in row order.
// IndexBiz2 reads them in the same order and parses every non-null number once to validate it,
// keeping only its position. Biz2Value parses the text again when a cell is fetched, and relies on
// that earlier check.
constexpr uint8_t kMarker = '#';  // within 0x21..0x2F, which selects this format
constexpr uint8_t kMagic1 = '2';
constexpr uint8_t kVersion = 1;

// Checks the text of a non-null value read from a body.
bool ValidValue(FieldType type, std::string_view text) {
    // Numeric texts must parse to their last character. The return after the switch is reached
    // only for a type outside the listed ones.
    switch (type) {
        case FieldType::Integer:
            return ParseInteger(text).has_value();
        case FieldType::Float:
            return ParseFloat(text).has_value();
        case FieldType::Char:
            return text.size() == 1;
        case FieldType::Text:
        case FieldType::Raw:
            return true;
    }
    return false;
}

}  // namespace

Bytes EncodeBiz2(const BizTable& table) {
    Bytes out;
    io::Writer w(out);
    w.U8(kMarker);
    w.U8(kMagic1);
    w.U8(kVersion);
    // A varint holds seven bits per byte, lowest first, with the top bit set while more follow:
    // 300 fields are written as AC 02.
    w.Varint(static_cast<uint32_t>(table.fields.size()));
    for (const FieldDef& f : table.fields) {
        w.U8(static_cast<uint8_t>(f.type));
        w.Varint(static_cast<uint32_t>(f.name.size()));
        w.Bytes(f.name);
    }
    w.Varint(static_cast<uint32_t>(table.rows.size()));
    for (const auto& row : table.rows) {
        for (size_t i = 0; i < row.size(); ++i) {
            // Besides finding nulls, this throws for malformed values before any of their bytes
            // are written. Numbers are then stored as given: "007" keeps its zeros in the body and
            // reads back as 7.
            if (EncodesAsNull(table.fields[i].type, row[i], table.fields[i].name)) {
                w.Varint(0);
                continue;
            }
            // The added 1 frees 0 to mean null: "42" becomes 03 34 32, and an empty text becomes
            // 01. It cannot overflow, since CheckTable refuses values of UINT32_MAX bytes or more.
            w.Varint(static_cast<uint32_t>(row[i].size() + 1));
            w.Bytes(row[i]);
        }
    }
    if (out.size() > kMaxPacketLength) throw std::length_error("body: larger than 2 GiB");
    return out;
}

std::optional<BodyIndex> IndexBiz2(const uint8_t* data, size_t length) {
    io::Reader r(data, length);
    uint8_t m0, m1, version;
    uint32_t fieldCount, rowCount;
    if (!r.U8(m0) || !r.U8(m1) || !r.U8(version) || m0 != kMarker || m1 != kMagic1 || version != kVersion)
        return std::nullopt;
    // A varint can carry any 32-bit count, so the field limit has to be tested explicitly.
    if (!r.Varint(fieldCount) || fieldCount > kMaxFieldCount) return std::nullopt;

    BodyIndex index;
    index.format = BodyFormat::Biz2;
    // A descriptor takes at least a type byte and a one-byte name length. A count the remaining
    // bytes cannot hold is refused before memory is reserved for it.
    if (size_t{fieldCount} * 2 > r.Remaining()) return std::nullopt;
    index.fields.reserve(fieldCount);
    for (uint32_t i = 0; i < fieldCount; ++i) {
        uint8_t type;
        uint32_t nameLength;
        const uint8_t* name;
        if (!r.U8(type) || !IsFieldType(type) || !r.Varint(nameLength) || nameLength > kMaxNameLength ||
            !r.Take(nameLength, name))
            return std::nullopt;
        index.fields.push_back(
            {std::string(reinterpret_cast<const char*>(name), nameLength), FieldType(type)});
    }

    // With no fields a row takes no bytes, so a row count above zero could not be checked against
    // the size of the body.
    if (!r.Varint(rowCount) || rowCount > kMaxRowCount || (fieldCount == 0 && rowCount != 0))
        return std::nullopt;
    // Each value starts with its length prefix.
    const bool whole =
        IndexRows(r, rowCount, index, [data](io::Reader& in, const FieldDef& f, CellRef& cell) {
            uint32_t prefix;
            if (!in.Varint(prefix)) return false;
            // Returning here also keeps the prefix - 1 below from wrapping around.
            if (prefix == 0) return true;  // stays null
            const uint8_t* p;
            if (!in.Take(prefix - 1, p)) return false;
            if (!ValidValue(f.type, {reinterpret_cast<const char*>(p), prefix - 1})) return false;
            // Measured from the start of the body, as Biz2Value expects. It fits in 32 bits
            // because IndexBody limits the length first.
            cell.offset = static_cast<uint32_t>(p - data);
            cell.length = prefix - 1;
            return true;
        });
    if (!whole) return std::nullopt;
    return index;
}

Variant Biz2Value(FieldType type, const uint8_t* data, const CellRef& cell) {
    std::string_view text(reinterpret_cast<const char*>(data + cell.offset), cell.length);
    switch (type) {
        case FieldType::Integer:
            // The fallback is not used for an indexed cell, whose text has already parsed.
            return Variant(ParseInteger(text).value_or(0));
        case FieldType::Float:
            return Variant(ParseFloat(text).value_or(0.0));
        case FieldType::Char:
        case FieldType::Text:
        case FieldType::Raw:
            break;
    }
    return Variant(std::string(text));
}

}  // namespace codec::detail
