// Dump files for the commlog-dump tests, built with our packet codec.
#pragma once

#include <QTemporaryDir>
#include <fstream>
#include <string>
#include <vector>

#include "codec/PacketCodec.h"
#include "logformat/DumpFormat.h"

namespace samples {

using codec::Bytes;
using codec::FieldType;

// A login request: password-like fields in several spellings, a raw field
// named password, a harmless field named pass.
inline codec::BizTable LoginTable() {
    codec::BizTable t;
    t.fields = {{"fund_account", FieldType::Text},
                {"Fund_Password", FieldType::Text},
                {"password", FieldType::Raw},
                {"pass", FieldType::Text},
                {"amount", FieldType::Integer}};
    t.rows = {{"10001", "s3cret", std::string("\x01\x02\x03\x04", 4), "visible", "5"},
              {"10002", "hunter2", "", "x,y", "-7"}};
    return t;
}

inline codec::BizTable QueryTable() {
    codec::BizTable t;
    t.fields = {{"QUERYPWD", FieldType::Text}};
    t.rows = {{"q1"}};
    return t;
}

inline Bytes LoginPacket() {
    codec::Packet p;
    p.header.functionNo = 331100;
    p.header.senderMark = -7;
    p.header.returnCode = 1;
    p.header.packetMark = 2;
    p.header.response = true;
    p.header.priority = 200;
    p.header.language = 3;
    p.header.livingTime = 30;
    p.header.errorNo = -1;
    p.header.errorInfo = std::string("say \"hi\"\n\x01\xff\0", 12);
    p.header.arInfo = "grp#12";
    p.header.systemNo = 4;
    p.body = codec::EncodeBody(LoginTable(), codec::BodyFormat::Biz1);
    p.otherBody = codec::EncodeBody(QueryTable(), codec::BodyFormat::Biz2);
    return codec::EncodePacket(p);
}

// A request of function 331101 whose body holds a Chinese name.
inline Bytes QueryPacket() {
    codec::Packet p;
    p.header.functionNo = 331101;
    codec::BizTable t;
    t.fields = {
        {"fund_account", FieldType::Text}, {"client_name", FieldType::Text}, {"note", FieldType::Text}};
    t.rows = {{"10001", "\xe5\xbc\xa0\xe4\xb8\x89", "ok"},
              {"10003", "ab", std::string("\x1b[2J\xc2\x9b", 6)}};
    p.body = codec::EncodeBody(t, codec::BodyFormat::Biz2);
    return codec::EncodePacket(p);
}

// A response of function 1005 without error.
inline Bytes OrderPacket() {
    codec::Packet p;
    p.header.functionNo = 1005;
    p.header.response = true;
    codec::BizTable t;
    t.fields = {{"fund_account", FieldType::Text}, {"price", FieldType::Float}};
    t.rows = {{"10003", "12.5"}};
    p.body = codec::EncodeBody(t, codec::BodyFormat::Biz1);
    return codec::EncodePacket(p);
}

inline Bytes FilePacket() { return codec::EncodeFileDataPacket({}, Bytes{'h', 'e', 'l', 'l', 'o'}); }

// Entries 0 to 4: login (331100, response, error -1), file data (9999),
// three bytes that do not decode, query (331101), order (1005, response).
inline std::vector<Bytes> MixedPackets() {
    return {LoginPacket(), FilePacket(), {0xAA, 0xBB, 0xCC}, QueryPacket(), OrderPacket()};
}

inline Bytes Dump(const std::vector<Bytes>& packets) {
    Bytes out;
    for (const Bytes& p : packets) logformat::AppendEntry(out, p.data(), static_cast<uint32_t>(p.size()));
    return out;
}

inline std::string WriteFile(const QTemporaryDir& dir, const char* name, const Bytes& bytes) {
    const std::string path = dir.filePath(name).toStdString();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

}  // namespace samples
