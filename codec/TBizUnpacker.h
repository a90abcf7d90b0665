// The body unpackers of our two body formats (docs/packet-format.md) and
// their field objects.
#pragma once

#include <string_view>
#include <unordered_map>
#include <vector>

#include "CollectObject.h"
#include "codec/BodyIndex.h"

class TBizUnpacker;

// A field of the body, read from the unpacker's current row when asked. The
// default-constructed one is the empty field: empty name, type ' ', null
// value, raw length 0.
class TBizField final : public IBizField {
public:
    // The longest name a std::string holds without allocating, in libstdc++.
    static constexpr size_t kPadded = 15;

    TBizField() = default;
    TBizField(const TBizUnpacker* owner, const codec::FieldDef* def, const char* padded, int32_t index)
        : owner_(owner), def_(def), padded_(padded), index_(index) {}

    std::string GetName() override;
    char GetFieldType() override;
    // The byte length of a raw value; 0 for other types, null values and
    // past the last row.
    int32_t GetRawLength() override;
    // Integer and Float fields give numbers, the others text; null past the
    // last row and for null values.
    Variant GetValue() override;

private:
    const codec::CellRef* Cell() const;

    const TBizUnpacker* owner_ = nullptr;
    // The field's entry in the owner's index, held apart so that the name
    // and type, asked for every cell, are one load away.
    const codec::FieldDef* def_ = nullptr;
    // A short name, followed by bytes up to kPadded: copied whole, a size
    // known at compile time, it needs no call of memcpy.
    const char* padded_ = nullptr;
    int32_t index_ = -1;
};

// Open copies and checks the whole body at once and keeps a flat table of
// value positions, so a cell costs one lookup and rows are walked freely.
// A body that is malformed in any way opens as an empty body (0 fields,
// 0 rows, Eof true); Open never throws.
class TBizUnpacker : public IBizUnpacker {
public:
    explicit TBizUnpacker(codec::BodyFormat format) : format_(format) {}
    TBizUnpacker(const TBizUnpacker&) = delete;
    TBizUnpacker& operator=(const TBizUnpacker&) = delete;

    int32_t GetFieldCount() override { return static_cast<int32_t>(index_.fields.size()); }
    int32_t GetRowCount() override { return index_.rowCount; }
    // An integer key is an index from 0; a text key the name of a field
    // (the first one of that name). Any other key, or one the body lacks,
    // gives the empty field.
    IBizField* GetField(const Variant& key) override;
    bool Eof() override { return row_ >= index_.rowCount; }
    // Leaves the cursor on the first row.
    void Open(const void* data, int32_t len) override;
    void First() override { row_ = 0; }
    void Next() override {
        if (!Eof()) ++row_;
    }

private:
    friend class TBizField;

    void Clear();
    // The field of that name through the hash, or the empty field.
    IBizField* FieldNamed(const std::string& name);

    const codec::BodyFormat format_;
    std::vector<uint8_t> bytes_;  // our copy of the body
    codec::BodyIndex index_;
    std::vector<TBizField> fieldObjects_;
    std::vector<char> paddedNames_;                         // TBizField::kPadded bytes per field
    std::unordered_map<std::string_view, int32_t> byName_;  // views into index_.fields
    std::vector<size_t> firstOfName_;                       // per field, the first field of its name
    TBizField emptyField_;
    int32_t row_ = 0;
    // The display asks by index, then by that field's name: answering the
    // name from the last index spares the hash.
    int32_t lastIndex_ = -1;
};

class TBiz1Unpacker final : public TBizUnpacker {
public:
    TBiz1Unpacker() : TBizUnpacker(codec::BodyFormat::Biz1) {}
};

class TBiz2Unpacker final : public TBizUnpacker {
public:
    TBiz2Unpacker() : TBizUnpacker(codec::BodyFormat::Biz2) {}
};
