// The reference host's own packet format (docs/packet-format.md): a header,
// a main business body and optional tagged sections, one of which, tagged
// (54, 82), is the other body. Encoders for the feeds, tests and fuzzers;
// the decoders behind the unpackers.
//
// All integers are big-endian. Decoders read any bytes safely: they never
// read outside [data, data + length) and answer nullopt on malformed input.
// Encoders throw std::invalid_argument for a value the format cannot carry
// (a row of the wrong width, a non-numeric text in a numeric field) and
// std::length_error for a value over a limit of the format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "logformat/BodyRules.h"

namespace codec {

using Bytes = std::vector<uint8_t>;

// Field type characters. 'R' is raw data, held as its bytes.
enum class FieldType : char { Integer = 'I', Float = 'F', Text = 'S', Char = 'C', Raw = 'R' };

// True for the five type characters above.
bool IsFieldType(uint8_t c);

struct FieldDef {
    std::string name;  // at most kMaxNameLength bytes
    FieldType type = FieldType::Text;

    bool operator==(const FieldDef&) const = default;
};

// A body: named, typed fields in rows; every value is held as text (raw
// values as their bytes in a std::string).
//
// Text forms: Integer fields hold a decimal int64 ("-12"), Float fields a
// number that std::from_chars reads whole ("3.25", "1e-3", "inf"), Char
// fields exactly one byte. An empty text in an Integer, Float or Char field
// is encoded as a null value, and a null value decodes as empty text. Text
// and Raw fields hold any bytes, the empty text included.
struct BizTable {
    std::vector<FieldDef> fields;
    std::vector<std::vector<std::string>> rows;  // each row has fields.size() values

    bool operator==(const BizTable&) const = default;
};

// Bodies of Biz2 start with a byte from 0x21 to 0x2F, bodies of Biz1 never
// do (ours start with 'B', 0x42).
enum class BodyFormat { Biz1, Biz2 };

// The format a body with this first byte is read as.
constexpr BodyFormat BodyFormatOf(uint8_t firstByte) {
    return logformat::ReadsAsBiz2(firstByte) ? BodyFormat::Biz2 : BodyFormat::Biz1;
}

// Limits shared by both body formats.
constexpr size_t kMaxNameLength = 255;
constexpr size_t kMaxFieldCount = 65535;
constexpr size_t kMaxRowCount = INT32_MAX;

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
    std::string errorInfo;  // at most 65535 bytes
    std::string arInfo;     // "group#id", at most 65535 bytes
    int32_t systemNo = 0;

    bool operator==(const PacketHeader&) const = default;
};

// A tagged section after the main body. The pair (first, second) selects it.
struct Section {
    uint16_t first = 0;
    uint16_t second = 0;
    Bytes data;

    bool operator==(const Section&) const = default;
};

// The tag of the other body, as the log module asks for it.
using logformat::kOtherBodyFirst;
using logformat::kOtherBodySecond;

struct Packet {
    PacketHeader header;
    Bytes body;                          // main business body (an encoded BizTable, or file bytes for 9999)
    Bytes otherBody;                     // written as section (54, 82) when not empty
    std::vector<Section> extraSections;  // further sections, after the other body

    bool operator==(const Packet&) const = default;
};

// Function number whose body is the bytes of a file, not a table.
using logformat::kFileDataFunction;

// The largest packet: the unpackers take 32-bit lengths.
constexpr size_t kMaxPacketLength = INT32_MAX;

Bytes EncodeBody(const BizTable& table, BodyFormat format);
// Throws std::invalid_argument when two sections share a tag (the other
// body counts as section (54, 82)).
Bytes EncodePacket(const Packet& packet);
// A packet of function 9999 carrying fileBytes as its body.
Bytes EncodeFileDataPacket(PacketHeader header, const Bytes& fileBytes);

// Decoding, for the unpackers and commlog-dump.
struct SectionView {
    uint16_t first = 0;
    uint16_t second = 0;
    const uint8_t* data = nullptr;  // points into the decoded bytes
    int32_t length = 0;
};

struct DecodedPacket {
    PacketHeader header;
    int32_t headerLength = 0;       // bytes before the main body's length field
    const uint8_t* body = nullptr;  // points into the decoded bytes; null when empty
    int32_t bodyLength = 0;
    const uint8_t* otherBody = nullptr;  // section (54, 82); null when absent or empty
    int32_t otherBodyLength = 0;
    std::vector<SectionView> sections;  // every section, in packet order

    // The first section tagged (first, second) with at least one byte, or null.
    const SectionView* FindSection(int32_t first, int32_t second) const;
};

std::optional<DecodedPacket> DecodePacket(const uint8_t* data, size_t length);
// The function number a packet would decode with, read from its fixed
// place without checking the rest: nullopt means DecodePacket fails, a
// number that it fails or answers this number. For quick filtering.
std::optional<int32_t> PeekFunctionNo(const uint8_t* data, size_t length);
// The packet again as encoder input: otherBody from section (54, 82), the
// remaining sections in extraSections.
Packet ToPacket(const DecodedPacket& decoded);

// A body read by the format of its first byte, or by the format given.
// Values come back as the unpackers show them (Variant::ToText): Float
// values as "%.15g", nulls as empty text.
std::optional<BizTable> DecodeBody(const uint8_t* data, size_t length);
std::optional<BizTable> DecodeBody(const uint8_t* data, size_t length, BodyFormat format);

}  // namespace codec
