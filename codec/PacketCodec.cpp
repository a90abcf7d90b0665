// The packet layer: fixed header, texts, main body and tagged sections.
#include "codec/PacketCodec.h"

#include <algorithm>
#include <stdexcept>

#include "codec/ByteIo.h"

namespace codec {
namespace {

// Builds and parses the framed packet that carries a header, two texts, a body and tagged
// sections. EncodePacket checks all sizes and works out the total before writing, since both
// lengths stand ahead of the data they cover. DecodePacket reads the fields in the same order and
// returns views into the caller's buffer, which must outlive them. ToPacket copies such a view
// into a packet that owns its bytes. PeekFunctionNo reads one header field without decoding the
// rest.
constexpr uint8_t kMagic[4] = {'X', '7', 'P', 'K'};
constexpr uint8_t kVersion = 1;
constexpr uint8_t kResponseFlag = 0x01;
// Magic to the error text's length field, inclusive.
constexpr size_t kFixedHeaderSize = 48;
// The largest length that fits the 16-bit fields in front of the two texts.
constexpr size_t kMaxTextLength = 65535;
constexpr size_t kMaxSections = 65535;
// Two 16-bit tag numbers and a 32-bit data length.
constexpr size_t kSectionHeaderSize = 8;

void CheckText(const std::string& text, const char* what) {
    if (text.size() > kMaxTextLength)
        throw std::length_error(std::string("packet: ") + what + " longer than 65535 bytes");
}

// The sections in packet order: the other body first when present.
std::vector<const Section*> SectionsOf(const Packet& packet, Section& other) {
    std::vector<const Section*> all;
    if (!packet.otherBody.empty()) {
        other = {kOtherBodyFirst, kOtherBodySecond, packet.otherBody};
        // The list points into the caller's other and packet, so both must stay alive and
        // unchanged while it is used.
        all.push_back(&other);
    }
    for (const Section& s : packet.extraSections) all.push_back(&s);
    if (all.size() > kMaxSections) throw std::length_error("packet: more than 65535 sections");
    // Compares each section with all earlier ones. The other body takes part, so an extra section
    // with its tag is refused when both are present.
    for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (all[i]->first == all[j]->first && all[i]->second == all[j]->second)
                throw std::invalid_argument("packet: two sections tagged " + std::to_string(all[i]->first) +
                                            "," + std::to_string(all[i]->second));
    return all;
}

std::string ReadText(const uint8_t* p, size_t n) { return std::string(reinterpret_cast<const char*>(p), n); }

}  // namespace

Bytes EncodePacket(const Packet& packet) {
    const PacketHeader& h = packet.header;
    CheckText(h.errorInfo, "error text");
    CheckText(h.arInfo, "AR text");
    // Declared here because the list may point to it until the sections have been written.
    Section other;
    const std::vector<const Section*> sections = SectionsOf(packet, other);

    // The 2 is the length field of the AR text. With an error text of 5 bytes and an AR text of 3,
    // the header is 48 + 5 + 2 + 3 = 58 bytes. A body of 10 bytes and no sections then make a
    // total of 58 + 4 + 10 = 72.
    const size_t headerLength = kFixedHeaderSize + h.errorInfo.size() + 2 + h.arInfo.size();
    size_t total = headerLength + 4 + packet.body.size();
    for (const Section* s : sections) total += kSectionHeaderSize + s->data.size();
    // Tested while the sum is still a size_t, before it and the part lengths are cast to 32 bits.
    if (total > kMaxPacketLength) throw std::length_error("packet: larger than 2 GiB");

    // Starting from the magic rather than inserting it into an empty vector
    // spares a false g++ 12 -O3 overflow warning.
    Bytes out(std::begin(kMagic), std::end(kMagic));
    out.reserve(total);
    io::Writer w(out);
    w.U8(kVersion);
    w.U8(h.response ? kResponseFlag : 0);
    w.U8(h.priority);
    w.U8(h.language);
    // The total counts the whole packet from the magic on, because DecodePacket compares it with
    // the length it was given.
    w.U32(static_cast<uint32_t>(total));
    w.U32(static_cast<uint32_t>(headerLength));
    w.I32(h.functionNo);
    w.I32(h.senderMark);
    w.I32(h.returnCode);
    w.I32(h.packetMark);
    w.I32(h.livingTime);
    w.I32(h.errorNo);
    w.I32(h.systemNo);
    w.U16(static_cast<uint16_t>(sections.size()));
    w.U16(static_cast<uint16_t>(h.errorInfo.size()));
    w.Bytes(h.errorInfo);
    w.U16(static_cast<uint16_t>(h.arInfo.size()));
    w.Bytes(h.arInfo);
    w.U32(static_cast<uint32_t>(packet.body.size()));
    w.Bytes(packet.body.data(), packet.body.size());
    for (const Section* s : sections) {
        w.U16(s->first);
        w.U16(s->second);
        w.U32(static_cast<uint32_t>(s->data.size()));
        w.Bytes(s->data.data(), s->data.size());
    }
    return out;
}

Bytes EncodeFileDataPacket(PacketHeader header, const Bytes& fileBytes) {
    // The header was passed by value, so the caller's copy keeps its own function number.
    header.functionNo = kFileDataFunction;
    Packet p;
    p.header = std::move(header);
    p.body = fileBytes;
    return EncodePacket(p);
}

std::optional<int32_t> PeekFunctionNo(const uint8_t* data, size_t length) {
    // The function number follows the magic, four single-byte fields and two 32-bit lengths: 4 + 4
    // + 8 = 16. Moving a header field in EncodePacket means changing this as well.
    constexpr size_t kFunctionAt = 16;
    // Only the magic and the first 20 bytes are required, so a number may be returned for a packet
    // that DecodePacket refuses.
    if (!data || length < kFunctionAt + 4 || !std::equal(kMagic, kMagic + sizeof kMagic, data))
        return std::nullopt;
    const uint8_t* p = data + kFunctionAt;
    return static_cast<int32_t>((uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) |
                                p[3]);
}

std::optional<DecodedPacket> DecodePacket(const uint8_t* data, size_t length) {
    if (!data || length > kMaxPacketLength) return std::nullopt;
    io::Reader r(data, length);
    const uint8_t* magic;
    uint8_t version, flags;
    if (!r.Take(sizeof kMagic, magic) || !std::equal(magic, magic + sizeof kMagic, kMagic))
        return std::nullopt;
    // Flag bits other than the response bit are refused: 0x03 leaves 0x02 after the mask and
    // fails.
    if (!r.U8(version) || version != kVersion || !r.U8(flags) || (flags & ~kResponseFlag) != 0)
        return std::nullopt;

    DecodedPacket d;
    PacketHeader& h = d.header;
    h.response = flags & kResponseFlag;
    uint32_t total, headerLength;
    uint16_t sectionCount, errorLength, arLength;
    if (!r.U8(h.priority) || !r.U8(h.language) || !r.U32(total) || !r.U32(headerLength)) return std::nullopt;
    // The packet length is checked first so that any truncation, also one at
    // a section boundary, is told apart from a shorter packet.
    if (total != length) return std::nullopt;
    if (!r.I32(h.functionNo) || !r.I32(h.senderMark) || !r.I32(h.returnCode) || !r.I32(h.packetMark) ||
        !r.I32(h.livingTime) || !r.I32(h.errorNo) || !r.I32(h.systemNo) || !r.U16(sectionCount))
        return std::nullopt;
    const uint8_t* text;
    if (!r.U16(errorLength) || !r.Take(errorLength, text)) return std::nullopt;
    h.errorInfo = ReadText(text, errorLength);
    if (!r.U16(arLength) || !r.Take(arLength, text)) return std::nullopt;
    h.arInfo = ReadText(text, arLength);
    // Bytes between the AR text and the header length are an extension area
    // that this version skips.
    if (headerLength < r.Offset() || !r.Skip(headerLength - r.Offset())) return std::nullopt;
    d.headerLength = static_cast<int32_t>(headerLength);

    uint32_t bodyLength;
    const uint8_t* body;
    if (!r.U32(bodyLength) || !r.Take(bodyLength, body)) return std::nullopt;
    d.bodyLength = static_cast<int32_t>(bodyLength);
    // An empty body is shown as a null pointer, which ToPacket tests before copying.
    d.body = bodyLength ? body : nullptr;

    // Each section needs at least its 8-byte header, so a count the rest cannot hold is refused
    // before reserving.
    if (size_t{sectionCount} * kSectionHeaderSize > r.Remaining()) return std::nullopt;
    d.sections.reserve(sectionCount);
    for (uint16_t i = 0; i < sectionCount; ++i) {
        SectionView s;
        uint32_t n;
        if (!r.U16(s.first) || !r.U16(s.second) || !r.U32(n) || !r.Take(n, s.data)) return std::nullopt;
        s.length = static_cast<int32_t>(n);
        d.sections.push_back(s);
    }
    // Bytes left after the last section make the packet invalid, even when the total length
    // matched.
    if (!r.AtEnd()) return std::nullopt;

    // Pointer and length are copied out of the section, so these fields refer to the buffer and
    // not to the sections vector.
    if (const SectionView* other = d.FindSection(kOtherBodyFirst, kOtherBodySecond)) {
        d.otherBody = other->data;
        d.otherBodyLength = other->length;
    }
    return d;
}

const SectionView* DecodedPacket::FindSection(int32_t first, int32_t second) const {
    // Empty sections are passed over, so one with the right tag counts as absent. Among several
    // matches the first with data wins. The result points into sections and is valid only while
    // that vector is unchanged.
    for (const SectionView& s : sections)
        if (s.first == first && s.second == second && s.length > 0) return &s;
    return nullptr;
}

Packet ToPacket(const DecodedPacket& d) {
    Packet p;
    p.header = d.header;
    if (d.body) p.body.assign(d.body, d.body + d.bodyLength);
    bool otherTaken = false;
    for (const SectionView& s : d.sections) {
        Bytes bytes(s.data, s.data + s.length);
        // Only the first non-empty section with this tag becomes the other body, the same one
        // DecodePacket picked. An empty one stays among the extra sections, so it is not lost.
        // EncodePacket writes the other body first, so encoding the result again can change the
        // order of the sections.
        if (!otherTaken && s.first == kOtherBodyFirst && s.second == kOtherBodySecond && s.length > 0) {
            p.otherBody = std::move(bytes);
            otherTaken = true;
        } else {
            p.extraSections.push_back({s.first, s.second, std::move(bytes)});
        }
    }
    return p;
}

}  // namespace codec
