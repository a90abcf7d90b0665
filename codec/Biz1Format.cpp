// Biz1: a binary, row-major body. Every value carries a type tag (the
// field's type character, or 'N' for null) and a fixed-size or
// length-prefixed payload.
#include <bit>
#include <stdexcept>

#include "codec/BodyIndex.h"
#include "codec/BodyText.h"
#include "codec/ByteIo.h"

namespace codec::detail {
namespace {

// Turns a checked table into a tagged binary body and maps such a body back to cells. EncodeBiz1
// writes magic, version, counts and field descriptors, then the values row by row. IndexBiz1 walks
// the same layout once and notes where each payload lies behind its tag. Biz1Value later reads a
// payload without bounds checks, so it needs a non-null cell from that index and the very bytes
// that were indexed.
constexpr uint8_t kMagic0 = 'B';
constexpr uint8_t kMagic1 = '1';
constexpr uint8_t kVersion = 1;
constexpr uint8_t kNullTag = 'N';

void WriteValue(io::Writer& w, FieldType type, const std::string& text, const std::string& name) {
    // This call also throws for a text the type cannot carry, so the parse results dereferenced
    // below are known to hold a value.
    if (EncodesAsNull(type, text, name)) {
        w.U8(kNullTag);
        return;
    }
    w.U8(static_cast<uint8_t>(type));
    switch (type) {
        case FieldType::Integer:
            // The number goes out as eight big-endian bytes: "258" gives the tag, six zero bytes,
            // then 01 02.
            w.U64(static_cast<uint64_t>(*ParseInteger(text)));
            break;
        case FieldType::Float:
            w.U64(std::bit_cast<uint64_t>(*ParseFloat(text)));
            break;
        case FieldType::Char:
            w.U8(static_cast<uint8_t>(text[0]));
            break;
        case FieldType::Text:
        case FieldType::Raw:
            // An empty text is written as its tag and a length of 0, which keeps it distinct from
            // a null.
            w.U32(static_cast<uint32_t>(text.size()));
            w.Bytes(text);
            break;
    }
}

// Reads the payload of one non-null value of this type.
bool ReadPayload(io::Reader& r, FieldType type, CellRef& cell) {
    uint32_t n = 0;
    switch (type) {
        case FieldType::Integer:
        case FieldType::Float:
            n = 8;
            break;
        case FieldType::Char:
            n = 1;
            break;
        case FieldType::Text:
        case FieldType::Raw:
            if (!r.U32(n)) return false;
            break;
    }
    // Taken after the length prefix has been read, so the cell covers the payload alone. For a
    // text whose tag is at offset 20, the prefix fills 21 to 24 and the cell starts at 25.
    cell.offset = static_cast<uint32_t>(r.Offset());
    cell.length = n;
    return r.Skip(n);
}

}  // namespace

Bytes EncodeBiz1(const BizTable& table) {
    Bytes out;
    io::Writer w(out);
    w.U8(kMagic0);
    w.U8(kMagic1);
    w.U8(kVersion);
    // The narrowing casts here and below lose nothing as long as CheckTable has passed the table,
    // which EncodeBody sees to before calling.
    w.U16(static_cast<uint16_t>(table.fields.size()));
    w.U32(static_cast<uint32_t>(table.rows.size()));
    for (const FieldDef& f : table.fields) {
        w.U8(static_cast<uint8_t>(f.name.size()));
        w.Bytes(f.name);
        w.U8(static_cast<uint8_t>(f.type));
    }
    for (const auto& row : table.rows)
        for (size_t i = 0; i < row.size(); ++i)
            WriteValue(w, table.fields[i].type, row[i], table.fields[i].name);
    if (out.size() > kMaxPacketLength) throw std::length_error("body: larger than 2 GiB");
    return out;
}

std::optional<BodyIndex> IndexBiz1(const uint8_t* data, size_t length) {
    io::Reader r(data, length);
    uint8_t m0, m1, version;
    uint16_t fieldCount;
    uint32_t rowCount;
    if (!r.U8(m0) || !r.U8(m1) || !r.U8(version) || m0 != kMagic0 || m1 != kMagic1 || version != kVersion)
        return std::nullopt;
    if (!r.U16(fieldCount) || !r.U32(rowCount)) return std::nullopt;
    // Rows without fields would take no bytes, so the size check in IndexRows could not limit
    // their count. They are refused here.
    if (rowCount > kMaxRowCount || (fieldCount == 0 && rowCount != 0)) return std::nullopt;

    BodyIndex index;
    index.format = BodyFormat::Biz1;
    // Each descriptor takes at least two bytes: refuse huge counts before reserving.
    if (size_t{fieldCount} * 2 > r.Remaining()) return std::nullopt;
    index.fields.reserve(fieldCount);
    for (uint16_t i = 0; i < fieldCount; ++i) {
        uint8_t nameLength, type;
        const uint8_t* name;
        // The order of the tests is the order of the bytes: name length, name, type. The name is
        // only a view into the body until it is copied below.
        if (!r.U8(nameLength) || !r.Take(nameLength, name) || !r.U8(type) || !IsFieldType(type))
            return std::nullopt;
        index.fields.push_back(
            {std::string(reinterpret_cast<const char*>(name), nameLength), FieldType(type)});
    }

    // Each value starts with its tag byte.
    const bool whole = IndexRows(r, rowCount, index, [](io::Reader& in, const FieldDef& f, CellRef& cell) {
        uint8_t tag;
        if (!in.U8(tag)) return false;
        // The cell is left untouched, and its default length is the null mark.
        if (tag == kNullTag) return true;  // stays null
        // A tag that differs from the declared type of the field makes the whole body invalid.
        return tag == static_cast<uint8_t>(f.type) && ReadPayload(in, f.type, cell);
    });
    if (!whole) return std::nullopt;
    return index;
}

Variant Biz1Value(FieldType type, const uint8_t* data, const CellRef& cell) {
    const uint8_t* p = data + cell.offset;
    switch (type) {
        case FieldType::Integer:
            // The cast restores the sign: eight FF bytes, written for -1, come back as -1.
            return Variant(static_cast<int64_t>(io::LoadU64(p)));
        case FieldType::Float:
            return Variant(std::bit_cast<double>(io::LoadU64(p)));
        case FieldType::Char:
        case FieldType::Text:
        case FieldType::Raw:
            break;
    }
    // Built from pointer and length, so zero bytes inside a raw value do not cut the string short.
    return Variant(std::string(reinterpret_cast<const char*>(p), cell.length));
}

}  // namespace codec::detail
