// The packet and body codecs: round trips, the byte layout a third party
// relies on, encoder limits, and malformed input.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "codec/PacketCodec.h"
#include "codec_samples.h"

namespace {

using codec::BizTable;
using codec::BodyFormat;
using codec::Bytes;
using codec::FieldType;
using codec::Packet;
using codec_samples::AllTypes;
using codec_samples::FullPacket;

// The result points into b rather than copying it, so b must outlive a result whose body is read.
std::optional<codec::DecodedPacket> Decode(const Bytes& b) { return codec::DecodePacket(b.data(), b.size()); }

// b is a named local because ToPacket still reads through it. A refused packet is reported and
// gives a default Packet, since ASSERT_TRUE cannot be used in a function that returns a value.
Packet RoundTrip(const Packet& p) {
    Bytes b = codec::EncodePacket(p);
    auto d = Decode(b);
    EXPECT_TRUE(d);
    return d ? codec::ToPacket(*d) : Packet();
}

// Reads a big-endian number: 00 00 00 47 gives 71. The bytes are widened first, because a byte of
// 0x80 or more shifted by 24 would not fit an int.
uint32_t GetU32(const Bytes& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// The reverse of GetU32. It overwrites four bytes, so the size of b stays the same.
void PutU32(Bytes& b, size_t at, uint32_t v) {
    for (size_t i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (24 - 8 * i));
}

std::string Hex(const Bytes& b) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (uint8_t c : b) {
        s += digits[c >> 4];
        s += digits[c & 15];
    }
    return s;
}

TEST(PacketCodec, RoundTripsEveryHeaderValueAndBothBodies) {
    const Packet p = FullPacket();
    const Bytes b = codec::EncodePacket(p);
    auto d = Decode(b);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->header, p.header);
    // 50 is the header with both texts empty: 46 bytes through the section count, then a two-byte
    // length for each text.
    EXPECT_EQ(d->headerLength, 50 + int32_t(p.header.errorInfo.size() + p.header.arInfo.size()));
    ASSERT_EQ(d->bodyLength, int32_t(p.body.size()));
    EXPECT_EQ(0, std::memcmp(d->body, p.body.data(), p.body.size()));
    // The body starts after its four-byte length and lies in b itself: decoding does not copy it.
    EXPECT_EQ(d->body, b.data() + d->headerLength + 4);
    ASSERT_EQ(d->otherBodyLength, int32_t(p.otherBody.size()));
    EXPECT_EQ(0, std::memcmp(d->otherBody, p.otherBody.data(), p.otherBody.size()));
    EXPECT_EQ(codec::ToPacket(*d), p);
}

TEST(PacketCodec, RoundTripsHeaderVariants) {
    // 256 steps take priority and language through all byte values in opposite directions. For v =
    // 5 the language is 250, response is set and arInfo is "#5"; multiples of 3 leave arInfo
    // empty.
    for (int v = 0; v < 256; ++v) {
        Packet p;
        p.header.priority = uint8_t(v);
        p.header.language = uint8_t(255 - v);
        p.header.response = v % 2;
        p.header.functionNo = -v;
        p.header.arInfo = v % 3 ? "#" + std::to_string(v) : "";
        p.header.errorInfo = std::string("a\0b", 3);
        EXPECT_EQ(RoundTrip(p), p) << v;
    }
}

TEST(PacketCodec, BodiesAndSectionsAreOptional) {
    Packet bare;
    auto d = Decode(codec::EncodePacket(bare));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->body, nullptr);
    EXPECT_EQ(d->bodyLength, 0);
    EXPECT_EQ(d->otherBody, nullptr);
    EXPECT_EQ(d->otherBodyLength, 0);
    EXPECT_TRUE(d->sections.empty());

    Packet tagged;
    tagged.body = codec_samples::Bytes("main");
    // Tags near that of the other body, 54 and 82: one half differs in the first, the halves are
    // swapped in the last. The middle section has no bytes; it survives the round trip although
    // FindSection answers null for it.
    tagged.extraSections = {
        {54, 83, codec_samples::Bytes("near miss")}, {1, 2, {}}, {82, 54, codec_samples::Bytes("swapped")}};
    EXPECT_EQ(RoundTrip(tagged), tagged);
    const Bytes b = codec::EncodePacket(tagged);
    d = Decode(b);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->otherBody, nullptr);
    ASSERT_NE(d->FindSection(82, 54), nullptr);
    EXPECT_EQ(d->FindSection(82, 54)->length, 7);
    EXPECT_EQ(d->FindSection(1, 2), nullptr) << "an empty section reads as absent";
    EXPECT_EQ(d->FindSection(54 + 65536, 82), nullptr);

    tagged.otherBody = codec_samples::Bytes("other");
    EXPECT_EQ(RoundTrip(tagged), tagged);
}

TEST(PacketCodec, FileDataPacketCarriesTheBytesAsTheBody) {
    const Bytes file = codec_samples::Bytes(std::string("!not a table\0\xff\0", 15));
    codec::PacketHeader h;
    h.functionNo = 1;  // replaced
    h.arInfo = "files#2";
    const Bytes b = codec::EncodeFileDataPacket(h, file);
    auto d = Decode(b);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->header.functionNo, codec::kFileDataFunction);
    EXPECT_EQ(d->header.arInfo, "files#2");
    EXPECT_EQ(Bytes(d->body, d->body + d->bodyLength), file);
}

// The documented layout, byte for byte (docs/packet-format.md).
TEST(PacketCodec, LayoutIsTheDocumentedOne) {
    Packet p;
    // The values differ from one another, so two fields swapped in the encoder would show. The
    // last one, 9, is written before the two texts.
    p.header = {0x01020304, -1, 5, 6, true, 0xC8, 2, 7, 8, "E", "g#1", 9};
    p.body = codec_samples::Bytes("AB");
    p.otherBody = codec_samples::Bytes("xyz");
    // Header length 0x36 is 54: 46 fixed bytes, 2 + 1 for "E" and 2 + 3 for "g#1". Packet length
    // 0x47 is 71: 54, then 4 + 2 for the body and 2 + 2 + 4 + 3 for the tag, length and bytes of
    // the other body, which is the one section counted.
    EXPECT_EQ(Hex(codec::EncodePacket(p)),
              "5837504b"
              "01"
              "01"
              "c8"
              "02"
              "00000047"
              "00000036"
              "01020304"
              "ffffffff"
              "00000005"
              "00000006"
              "00000007"
              "00000008"
              "00000009"
              "0001"
              "0001"
              "45"
              "0003"
              "672331"
              "00000002"
              "4142"
              "0036"
              "0052"
              "00000003"
              "78797a");

    BizTable t;
    t.fields = {{"id", FieldType::Integer}, {"n", FieldType::Text}};
    t.rows = {{"1", "ab"}, {"", ""}};
    // Each value starts with its type letter. A null is the lone byte 4e, while the empty text
    // keeps 53 and a length of zero.
    EXPECT_EQ(Hex(codec::EncodeBody(t, BodyFormat::Biz1)),
              "423101"
              "0002"
              "00000002"
              "02696449"
              "016e53"
              "49"
              "0000000000000001"
              "53"
              "00000002"
              "6162"
              "4e"
              "53"
              "00000000");
    // Counts and lengths are varints here, and a value starts with its length plus one: 02 for
    // "1", 03 for "ab", 00 for null, 01 for the empty text. The type precedes the field name, the
    // reverse of Biz1.
    EXPECT_EQ(Hex(codec::EncodeBody(t, BodyFormat::Biz2)),
              "233201"
              "02"
              "49"
              "02"
              "6964"
              "53"
              "01"
              "6e"
              "02"
              "02"
              "31"
              "03"
              "6162"
              "00"
              "01");
}

TEST(PacketCodec, HeaderExtensionBytesAreSkipped) {
    Packet p = FullPacket();
    Bytes b = codec::EncodePacket(p);
    const size_t h = 50 + p.header.errorInfo.size() + p.header.arInfo.size();
    b.insert(b.begin() + long(h), {0xEE, 0xEE, 0xEE});
    // Both lengths must grow by the three bytes: the header length leads to the body, and the
    // packet length must match the buffer.
    PutU32(b, 8, GetU32(b, 8) + 3);    // packet length
    PutU32(b, 12, GetU32(b, 12) + 3);  // header length
    auto d = Decode(b);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->headerLength, int32_t(h + 3));
    EXPECT_EQ(codec::ToPacket(*d), p);
}

TEST(PacketCodec, EncoderRefusesWhatTheFormatCannotCarry) {
    Packet p;
    // One more than the two-byte text length can hold; 65535 below is the most that fits.
    p.header.errorInfo.assign(65536, 'e');
    EXPECT_THROW(codec::EncodePacket(p), std::length_error);
    p.header.errorInfo.clear();
    p.header.arInfo.assign(65536, 'a');
    EXPECT_THROW(codec::EncodePacket(p), std::length_error);
    p.header.arInfo.assign(65535, 'a');
    EXPECT_NO_THROW(codec::EncodePacket(p));

    Packet dup;
    dup.otherBody = codec_samples::Bytes("x");
    // The other body is written as section 54, 82, so an extra section with that tag would make
    // two of them.
    dup.extraSections = {{54, 82, codec_samples::Bytes("y")}};
    EXPECT_THROW(codec::EncodePacket(dup), std::invalid_argument);
}

// Decoding must refuse every damaged form of a valid packet.
TEST(PacketCodec, MalformedPacketsAreRefused) {
    const Bytes good = codec::EncodePacket(FullPacket());
    // The undamaged packet must decode, or the refusals below would prove nothing.
    ASSERT_TRUE(Decode(good));
    EXPECT_FALSE(codec::DecodePacket(nullptr, 0));
    EXPECT_FALSE(codec::DecodePacket(nullptr, 100));
    for (size_t n = 0; n < good.size(); ++n)
        EXPECT_FALSE(codec::DecodePacket(good.data(), n)) << "prefix of " << n << " bytes";
    Bytes longer = good;
    longer.push_back(0);
    EXPECT_FALSE(Decode(longer)) << "trailing byte";

    struct Damage {
        const char* what;
        size_t offset;
        std::vector<uint8_t> bytes;
    };
    // The good flag byte is 01 for a response, so 03 adds a reserved bit. Header length 10 is
    // under the fixed 50. With the section count at zero, the bytes of the other body are left
    // over.
    const std::vector<Damage> damages = {
        {"magic", 0, {'x'}},
        {"version", 4, {2}},
        {"reserved flag bits", 5, {0x03}},
        {"packet length too big", 8, {0x00, 0x01, 0x00, 0x00}},
        {"packet length negative", 8, {0xFF, 0xFF, 0xFF, 0xF0}},
        {"header length below the texts", 12, {0, 0, 0, 10}},
        {"header length past the end", 12, {0x7F, 0xFF, 0xFF, 0xFF}},
        {"huge section count", 44, {0xFF, 0xFF}},
        {"no sections counted", 44, {0, 0}},
        {"error text past the end", 46, {0xFF, 0xFF}},
    };
    for (const Damage& d : damages) {
        Bytes b = good;
        std::copy(d.bytes.begin(), d.bytes.end(), b.begin() + long(d.offset));
        EXPECT_FALSE(Decode(b)) << d.what;
    }

    // Lengths of the body and of the other body pointing past the end.
    auto d = Decode(good);
    const size_t bodyAt = size_t(d->headerLength);
    // The body length stands where the header ends. Past its four bytes and the body comes the tag
    // of the other body, four more bytes, then that body's length.
    for (size_t at : {bodyAt, bodyAt + 4 + size_t(d->bodyLength) + 4}) {
        // As signed numbers these are -1, the smallest, and a positive length that still reaches
        // past the end from either place.
        for (uint32_t len : {0xFFFFFFFFu, 0x80000000u, uint32_t(good.size())}) {
            Bytes b = good;
            PutU32(b, at, len);
            EXPECT_FALSE(Decode(b)) << "length " << len << " at " << at;
        }
    }
}

class BodyCodec : public ::testing::TestWithParam<BodyFormat> {};

TEST_P(BodyCodec, RoundTripsEveryFieldType) {
    const BizTable t = AllTypes();
    const Bytes b = codec::EncodeBody(t, GetParam());
    ASSERT_FALSE(b.empty());
    EXPECT_EQ(codec::BodyFormatOf(b[0]), GetParam());
    EXPECT_EQ(codec::DecodeBody(b.data(), b.size()), t);
    EXPECT_EQ(codec::DecodeBody(b.data(), b.size(), GetParam()), t);
}

TEST_P(BodyCodec, RoundTripsEdgeShapes) {
    BizTable none;
    BizTable noRows;
    noRows.fields = {{"a", FieldType::Integer},
                     {"a", FieldType::Raw},
                     {"", FieldType::Text},
                     {std::string(255, 'n'), FieldType::Char}};
    BizTable wide;
    for (int i = 0; i < 300; ++i) wide.fields.push_back({"f" + std::to_string(i), FieldType::Text});
    wide.rows.assign(3, std::vector<std::string>(300, "v"));
    BizTable floats;
    floats.fields = {{"x", FieldType::Float}};
    // These floats are already spelled as the decoder spells them; a text such as 1e-3 would not
    // compare equal.
    floats.rows = {{"0"}, {"1e+100"}, {"-2.5e-10"}, {"inf"}, {"123456789012345"}};
    for (const BizTable& t : {none, noRows, wide, floats}) {
        const Bytes b = codec::EncodeBody(t, GetParam());
        EXPECT_EQ(codec::DecodeBody(b.data(), b.size()), t);
    }
}

TEST_P(BodyCodec, FloatsComeBackAsTheyAreShown) {
    BizTable t;
    t.fields = {{"x", FieldType::Float}};
    t.rows = {{"1e-3"}, {"0.1000"}};
    const Bytes b = codec::EncodeBody(t, GetParam());
    auto back = codec::DecodeBody(b.data(), b.size());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->rows, (std::vector<std::vector<std::string>>{{"0.001"}, {"0.1"}}));
}

TEST_P(BodyCodec, EncoderRefusesBadTables) {
    // One field and one row, so the value or its type is the sole reason for a refusal.
    auto table = [](FieldType type, std::string value) {
        BizTable t;
        t.fields = {{"f", type}};
        t.rows = {{std::move(value)}};
        return t;
    };
    // 9223372036854775808 is one above the largest 64-bit integer, and 1e999 is beyond a double. A
    // plus sign, a blank or a fraction is refused rather than dropped.
    const std::vector<BizTable> invalid = {
        table(FieldType::Integer, "1.5"), table(FieldType::Integer, "+1"),
        table(FieldType::Integer, " 1"),  table(FieldType::Integer, "9223372036854775808"),
        table(FieldType::Float, "abc"),   table(FieldType::Float, "1e999"),
        table(FieldType::Char, "ab"),     table(FieldType(' '), "x"),
    };
    for (const BizTable& t : invalid)
        EXPECT_THROW(codec::EncodeBody(t, GetParam()), std::invalid_argument) << t.rows[0][0];

    BizTable shortRow = table(FieldType::Text, "x");
    shortRow.fields.push_back({"g", FieldType::Text});
    EXPECT_THROW(codec::EncodeBody(shortRow, GetParam()), std::invalid_argument);
    BizTable rowsOnly;
    rowsOnly.rows = {{}};
    EXPECT_THROW(codec::EncodeBody(rowsOnly, GetParam()), std::invalid_argument);
    BizTable longName;
    // Sizes past a limit throw length_error, not invalid_argument. The limits are 255 bytes for a
    // name and 65535 fields.
    longName.fields = {{std::string(256, 'n'), FieldType::Text}};
    EXPECT_THROW(codec::EncodeBody(longName, GetParam()), std::length_error);
    BizTable tooWide;
    tooWide.fields.resize(65536);
    EXPECT_THROW(codec::EncodeBody(tooWide, GetParam()), std::length_error);
}

TEST_P(BodyCodec, MalformedBodiesAreRefused) {
    const Bytes good = codec::EncodeBody(AllTypes(), GetParam());
    EXPECT_FALSE(codec::DecodeBody(nullptr, 0));
    for (size_t n = 0; n < good.size(); ++n)
        EXPECT_FALSE(codec::DecodeBody(good.data(), n, GetParam())) << "prefix of " << n << " bytes";
    Bytes longer = good;
    longer.push_back(0);
    EXPECT_FALSE(codec::DecodeBody(longer.data(), longer.size(), GetParam()));
    Bytes other =
        codec::EncodeBody(AllTypes(), GetParam() == BodyFormat::Biz1 ? BodyFormat::Biz2 : BodyFormat::Biz1);
    EXPECT_FALSE(codec::DecodeBody(other.data(), other.size(), GetParam())) << "the other format";
}

INSTANTIATE_TEST_SUITE_P(Formats, BodyCodec, ::testing::Values(BodyFormat::Biz1, BodyFormat::Biz2),
                         [](const auto& test) { return test.param == BodyFormat::Biz1 ? "Biz1" : "Biz2"; });

// Damage at known places of each format: counts, types, tags, texts.
TEST(BodyCodecDamage, Biz1) {
    // Turns pairs of hex digits into bytes and is true when Biz1 refuses them. A last digit
    // without a partner would be dropped, so the texts need an even count.
    auto bad = [](std::string hex) {
        Bytes b;
        for (size_t i = 0; i + 1 < hex.size(); i += 2)
            b.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
        return !codec::DecodeBody(b.data(), b.size(), BodyFormat::Biz1);
    };
    EXPECT_FALSE(
        bad("423101"
            "0000"
            "00000000"))
        << "the empty table is valid";
    EXPECT_TRUE(
        bad("423102"
            "0000"
            "00000000"))
        << "version";
    EXPECT_TRUE(
        bad("423101"
            "0000"
            "00000001"))
        << "rows without fields";
    EXPECT_TRUE(
        bad("423101"
            "ffff"
            "00000000"))
        << "huge field count";
    // A field here is a name length, a name and a type: 01, "a", "I".
    EXPECT_TRUE(
        bad("423101"
            "0001"
            "ffffffff"
            "016149"))
        << "huge row count";
    // A positive count of 2147483647, so a check for negative numbers alone would let it pass.
    EXPECT_TRUE(
        bad("423101"
            "0001"
            "7fffffff"
            "016149"))
        << "more rows than bytes";
    // No rows follow, so the type is refused in the field list itself, without a value.
    EXPECT_TRUE(
        bad("423101"
            "0001"
            "00000000"
            "016158"))
        << "unknown type";
    EXPECT_TRUE(
        bad("423101"
            "0001"
            "00000001"
            "016149"
            "53"
            "00000000"))
        << "tag differs from the type";
    EXPECT_TRUE(
        bad("423101"
            "0001"
            "00000001"
            "016153"
            "53"
            "ffffffff"))
        << "text length past the end";
    EXPECT_TRUE(
        bad("423101"
            "0001"
            "00000001"
            "016153"
            "53"
            "80000000"))
        << "negative text length";
    EXPECT_TRUE(
        bad("423101"
            "0001"
            "00000001"
            "016152"
            "52"
            "00000002"
            "00"))
        << "raw length past the end";
    EXPECT_FALSE(
        bad("423101"
            "0001"
            "00000001"
            "016153"
            "4e"))
        << "null text is valid";
}

TEST(BodyCodecDamage, Biz2) {
    auto bad = [](std::string hex) {
        Bytes b;
        for (size_t i = 0; i + 1 < hex.size(); i += 2)
            b.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
        return !codec::DecodeBody(b.data(), b.size(), BodyFormat::Biz2);
    };
    EXPECT_FALSE(
        bad("233201"
            "00"
            "00"))
        << "the empty table is valid";
    EXPECT_TRUE(
        bad("213201"
            "00"
            "00"))
        << "marker";
    EXPECT_TRUE(
        bad("233201"
            "00"
            "01"))
        << "rows without fields";
    // A varint holds seven bits a byte, lowest first, and the high bit says more follow: 80 80 04
    // is 4 << 14 = 65536, one field too many.
    EXPECT_TRUE(
        bad("233201"
            "808004"))
        << "field count over 65535";
    // The fifth byte starts at bit 28, so just its low four bits fit in 32.
    EXPECT_TRUE(
        bad("233201"
            "ffffffffff"))
        << "varint over 32 bits";
    // The value bits are zero here until the sixth byte, so it is the length that is refused.
    EXPECT_TRUE(
        bad("233201"
            "808080808001"))
        << "varint longer than five bytes";
    // 80 02 is 2 << 7 = 256, one over the limit.
    EXPECT_TRUE(
        bad("233201"
            "01"
            "49"
            "8002"
            "61"))
        << "name over 255 bytes";
    // ff ff ff ff 07 is 2147483647 rows, with no byte left for them.
    EXPECT_TRUE(
        bad("233201"
            "01"
            "49"
            "0161"
            "ffffffff07"))
        << "huge row count";
    EXPECT_TRUE(
        bad("233201"
            "01"
            "58"
            "0161"
            "00"))
        << "unknown type";
    // 03 announces two bytes, "1x", which start like a number but do not end as one.
    EXPECT_TRUE(
        bad("233201"
            "01"
            "49"
            "0161"
            "01"
            "03"
            "3178"))
        << "integer text";
    EXPECT_TRUE(
        bad("233201"
            "01"
            "46"
            "0161"
            "01"
            "02"
            "2e"))
        << "float text";
    EXPECT_TRUE(
        bad("233201"
            "01"
            "43"
            "0161"
            "01"
            "03"
            "6161"))
        << "two-byte char";
    // The varint is 4294967295, which less one announces 4294967294 bytes.
    EXPECT_TRUE(
        bad("233201"
            "01"
            "53"
            "0161"
            "01"
            "ffffffff0f"))
        << "value length past the end";
    EXPECT_FALSE(
        bad("233201"
            "01"
            "49"
            "0161"
            "01"
            "03"
            "2d31"))
        << "-1 is valid";
    EXPECT_FALSE(
        bad("233201"
            "01"
            "49"
            "0161"
            "01"
            "00"))
        << "null is valid";
}

}  // namespace
