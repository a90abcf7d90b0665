// One pass over an encoded body that checks it whole and records where each
// value lies, so that readers (the body unpackers, DecodeBody) can fetch any
// cell in constant time without parsing again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "X7SDK.h"
#include "codec/ByteIo.h"
#include "codec/PacketCodec.h"

namespace codec {

// Where one value lies in the body: its payload's offset and byte length.
struct CellRef {
    static constexpr uint32_t kNull = UINT32_MAX;

    uint32_t offset = 0;
    uint32_t length = kNull;

    bool IsNull() const { return length == kNull; }
};

struct BodyIndex {
    BodyFormat format = BodyFormat::Biz1;
    std::vector<FieldDef> fields;
    int32_t rowCount = 0;
    std::vector<CellRef> cells;  // row-major: rowCount * fields.size()

    const CellRef& Cell(size_t row, size_t field) const { return cells[row * fields.size() + field]; }
};

// Checks the whole body (counts, lengths, types, numeric texts, no trailing
// bytes) in O(length) and indexes it; nullopt when anything is wrong.
std::optional<BodyIndex> IndexBody(const uint8_t* data, size_t length, BodyFormat format);

// The value of one indexed cell; data is the body that was indexed. Integer
// and Float cells give numbers, the others text (raw ones their bytes).
Variant CellValue(BodyFormat format, FieldType type, const uint8_t* data, const CellRef& cell);

namespace detail {
std::optional<BodyIndex> IndexBiz1(const uint8_t* data, size_t length);
std::optional<BodyIndex> IndexBiz2(const uint8_t* data, size_t length);
Variant Biz1Value(FieldType type, const uint8_t* data, const CellRef& cell);
Variant Biz2Value(FieldType type, const uint8_t* data, const CellRef& cell);
Bytes EncodeBiz1(const BizTable& table);
Bytes EncodeBiz2(const BizTable& table);

// The rows of values that follow the field list, the same in both formats but
// for how one value is read: readCell(reader, field, cell) answers false when
// the value is malformed and leaves cell null for a null value. Every value
// takes at least one byte, so a count the body cannot hold is refused before
// anything is allocated.
template <typename ReadCell>
bool IndexRows(io::Reader& r, uint32_t rowCount, BodyIndex& index, ReadCell readCell) {
    const uint64_t cellCount = uint64_t{rowCount} * index.fields.size();
    if (cellCount > r.Remaining()) return false;
    index.rowCount = static_cast<int32_t>(rowCount);
    index.cells.resize(cellCount);
    size_t c = 0;
    for (uint32_t row = 0; row < rowCount; ++row)
        for (const FieldDef& f : index.fields)
            if (!readCell(r, f, index.cells[c++])) return false;
    return r.AtEnd();
}
}  // namespace detail

}  // namespace codec
