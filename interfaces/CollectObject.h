// Business body unpackers ("TBiz1Unpacker", "TBiz2Unpacker") and their fields.
//
// The plug-in picks the body unpacker by the body's first byte: 0x21 to 0x2F
// "TBiz2Unpacker", any other byte "TBiz1Unpacker". It then walks the body as
// a table: GetFieldCount and GetRowCount, the field names by index for the
// column heads, then First, and while not Eof every field of the row by
// name, then Next. Password-like field names are masked by the plug-in, so
// an unpacker answers every value as it is.
#pragma once

#include <cstdint>
#include <string>

#include "ObjectPool.h"
#include "X7SDK.h"

// One field of the current row; owned by its body unpacker and valid until
// the unpacker's next Open, First or Next. The plug-in never deletes one.
class IBizField {
public:
    virtual std::string GetName() = 0;   // field name
    virtual char GetFieldType() = 0;     // type character; 'R' marks raw data
    virtual int32_t GetRawLength() = 0;  // byte length of a raw value, shown in its place
    virtual Variant GetValue() = 0;      // value of the current row, shown as its ToText()

protected:
    ~IBizField() = default;
};

// Made by the object pool and owned by the plug-in until ReleaseObject. No
// operation but Open may throw.
class IBizUnpacker : public IPoolObject {
public:
    virtual int32_t GetFieldCount() = 0;  // fields per row; asked again for every row
    virtual int32_t GetRowCount() = 0;    // rows in the body; sizes the table
    // The field by index from 0 (an integer variant) or by name (a text
    // variant). Never null: a key the body lacks answers an empty field;
    // the plug-in asks for "error_info" whatever the body holds.
    virtual IBizField* GetField(const Variant& key) = 0;
    virtual bool Eof() = 0;  // past the last row; at once for a body without rows
    // Replaces what the unpacker held with len bytes at data (len at least
    // 1). The bytes stay valid only until the header unpacker's next Unpack:
    // copy what you keep. Must read nothing beyond len bytes. May throw on a
    // body it cannot read; the log window then reports the error in a box
    // or leaves the body out, and goes on.
    virtual void Open(const void* data, int32_t len) = 0;
    virtual void First() = 0;  // to the first row
    virtual void Next() = 0;   // to the next row; Eof after the last
};
