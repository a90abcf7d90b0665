// The reference host's own packet format (docs/packet-format.md): a header,
// a main business body and an optional other body. Encoders for the feeds,
// tests and fuzzers; the decoder behind the unpackers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace codec {

using Bytes = std::vector<uint8_t>;

// Field type characters. 'R' is raw data, held as its bytes.
enum class FieldType : char { Integer = 'I', Float = 'F', Text = 'S', Char = 'C', Raw = 'R' };

struct FieldDef {
    std::string name;
    FieldType type = FieldType::Text;
};

// A body: named, typed fields in rows; every value is held as text (raw
// values as their bytes in a std::string).
struct BizTable {
    std::vector<FieldDef> fields;
    std::vector<std::vector<std::string>> rows;
};

// Bodies of Biz2 start with a byte from 0x21 to 0x2F, bodies of Biz1 never do.
enum class BodyFormat { Biz1, Biz2 };

struct PacketHeader {
    int32_t functionNo = 0;
    int32_t senderMark = 0;
    int32_t returnCode = 0;
    int32_t packetMark = 0;
    bool response = false;
    uint8_t priority = 0;
    uint8_t language = 0;
    int32_t livingTime = 0;
    int32_t errorNo = 0;
    std::string errorInfo;
    std::string arInfo;  // "group#id"
    int32_t systemNo = 0;
};

struct Packet {
    PacketHeader header;
    Bytes body;       // main business body (an encoded BizTable, or file bytes for 9999)
    Bytes otherBody;  // optional second body; empty when absent
};

constexpr int32_t kFileDataFunction = 9999;

Bytes EncodeBody(const BizTable& table, BodyFormat format);
Bytes EncodePacket(const Packet& packet);

// Decoding, for the unpackers and commlog-dump. Never reads out of bounds;
// nullopt on any malformed input.
struct DecodedPacket {
    PacketHeader header;
    int32_t headerLength = 0;
    const uint8_t* body = nullptr;  // points into the decoded bytes
    int32_t bodyLength = 0;
    const uint8_t* otherBody = nullptr;
    int32_t otherBodyLength = 0;
};
std::optional<DecodedPacket> DecodePacket(const uint8_t* data, size_t length);
std::optional<BizTable> DecodeBody(const uint8_t* data, size_t length);

}  // namespace codec
