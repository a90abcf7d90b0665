// Business body unpackers ("TBiz1Unpacker", "TBiz2Unpacker") and their fields.
#pragma once

#include <cstdint>
#include <string>

#include "ObjectPool.h"
#include "X7SDK.h"

// One field of the current row; owned by its body unpacker and valid until
// the unpacker's next Open, First or Next.
class IBizField {
public:
    virtual std::string GetName() = 0;      // field name
    virtual char GetFieldType() = 0;        // type character; 'R' marks raw data
    virtual int32_t GetRawLength() = 0;     // byte length of a raw value
    virtual Variant GetValue() = 0;         // value of the current row

protected:
    ~IBizField() = default;
};

class IBizUnpacker : public IPoolObject {
public:
    virtual int32_t GetFieldCount() = 0;    // fields per row
    virtual int32_t GetRowCount() = 0;      // rows in the body
    // The field by 32-bit index from 0 or by name (text). Never null: a key
    // the body lacks answers an empty field.
    virtual IBizField* GetField(const Variant& key) = 0;
    virtual bool Eof() = 0;                 // past the last row
    // Replaces what the unpacker held with len bytes at data, copying them
    // as needed. May throw on a body it cannot read.
    virtual void Open(const void* data, int32_t len) = 0;
    virtual void First() = 0;               // to the first row
    virtual void Next() = 0;                // to the next row
};
