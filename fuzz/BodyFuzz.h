// Shared harness of the two body unpacker targets: open any bytes, walk the
// body exactly as the log display does, and hold the unpacker to the codec.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "CollectObject.h"
#include "FuzzCheck.h"
#include "codec/PacketCodec.h"
#include "codec/Unpackers.h"

namespace body_fuzz {

inline bool KnownType(char c) { return c == 'I' || c == 'F' || c == 'S' || c == 'C' || c == 'R'; }

// The body as the display reads it: names by index, values by name, raw
// fields as their length.
inline codec::BizTable Walk(IBizUnpacker& u) {
    codec::BizTable t;
    const int32_t fields = u.GetFieldCount();
    const int32_t rows = u.GetRowCount();
    FUZZ_REQUIRE(fields >= 0 && rows >= 0 && (fields > 0 || rows == 0));
    u.GetField(Variant("error_info"))->GetValue().ToText();
    for (int32_t i = 0; i < fields; ++i) {
        IBizField* f = u.GetField(Variant(i));
        FUZZ_REQUIRE(f != nullptr && KnownType(f->GetFieldType()));
        t.fields.push_back({f->GetName(), codec::FieldType(f->GetFieldType())});
    }
    for (u.First(); !u.Eof(); u.Next()) {
        FUZZ_REQUIRE(int32_t(t.rows.size()) < rows);
        auto& row = t.rows.emplace_back();
        for (int32_t j = 0; j < fields; ++j) {
            IBizField* f = u.GetField(Variant(u.GetField(Variant(j))->GetName()));
            FUZZ_REQUIRE(f != nullptr);
            if (f->GetFieldType() == 'R') {
                FUZZ_REQUIRE(f->GetRawLength() >= 0);
                FUZZ_REQUIRE(size_t(f->GetRawLength()) == f->GetValue().AsText().size());
            }
            // By index, so duplicate names do not hide a field.
            IBizField* g = u.GetField(Variant(j));
            row.push_back(g->GetFieldType() == 'R' ? g->GetValue().AsText() : g->GetValue().ToText());
        }
    }
    FUZZ_REQUIRE(int32_t(t.rows.size()) == rows);
    IBizField* none = u.GetField(Variant(fields));
    FUZZ_REQUIRE(none != nullptr && none->GetName().empty() && none->GetValue().IsNull());
    return t;
}

inline int Run(codec::BodyFormat format, const char* className, const uint8_t* data, size_t size) {
    static std::unique_ptr<IBizUnpacker> u(static_cast<IBizUnpacker*>(CreateUnpacker(className)));
    if (size > INT32_MAX) return 0;
    u->Open(data, static_cast<int32_t>(size));
    const codec::BizTable seen = Walk(*u);

    auto decoded = codec::DecodeBody(data, size, format);
    if (!decoded) {
        FUZZ_REQUIRE(seen.fields.empty() && seen.rows.empty() && u->Eof());
        return 0;
    }
    FUZZ_REQUIRE(seen == *decoded);
    // What was read can be written again, and reads back the same. A throw
    // here escapes and counts as a crash.
    const codec::Bytes again = codec::EncodeBody(*decoded, format);
    FUZZ_REQUIRE(codec::DecodeBody(again.data(), again.size(), format) == decoded);
    return 0;
}

}  // namespace body_fuzz
