// Sample tables and packets shared by the codec and unpacker tests.
#pragma once

#include <string>

#include "codec/PacketCodec.h"

namespace codec_samples {

using codec::FieldType;

// Every field type, a null numeric value, raw bytes with a NUL, UTF-8 text.
inline codec::BizTable AllTypes() {
    codec::BizTable t;
    t.fields = {{"fund_account", FieldType::Text}, {"amount", FieldType::Integer},
                {"price", FieldType::Float},       {"flag", FieldType::Char},
                {"photo", FieldType::Raw},         {"error_info", FieldType::Text}};
    // The amounts are the two limits of a 64-bit integer. The raw value needs its explicit length
    // 3, because a plain literal would end at the leading NUL; 300 raw bytes need a length too big
    // for one byte.
    t.rows = {
        {"10001", "-9223372036854775808", "3.25", "Y", std::string("\x00\x01\xff", 3), "ok"},
        {"\xe5\xbc\xa0\xe4\xb8\x89", "9223372036854775807", "-0.5", "", "", ""},
        {"", "", "", "n", std::string(300, 'r'), "\xe6\x88\x90\xe5\x8a\x9f"},
    };
    return t;
}

inline codec::Bytes Bytes(std::string_view s) { return codec::Bytes(s.begin(), s.end()); }

inline codec::Packet FullPacket() {
    codec::Packet p;
    p.header.functionNo = 331100;
    p.header.senderMark = -7;
    // The smallest 32-bit value, written as a difference because 2147483648 does not fit an int.
    p.header.returnCode = -2147483647 - 1;
    p.header.packetMark = 2147483647;
    p.header.response = true;
    p.header.priority = 200;
    p.header.language = 255;
    p.header.livingTime = 30000;
    p.header.errorNo = -1;
    p.header.errorInfo = "\xe5\xaf\x86\xe7\xa0\x81\xe9\x94\x99\xe8\xaf\xaf";
    p.header.arInfo = "grp#12";
    p.header.systemNo = 3;
    // The same table in both formats, so the two bodies differ in bytes and a mix-up of them
    // shows.
    p.body = codec::EncodeBody(AllTypes(), codec::BodyFormat::Biz1);
    p.otherBody = codec::EncodeBody(AllTypes(), codec::BodyFormat::Biz2);
    return p;
}

}  // namespace codec_samples
