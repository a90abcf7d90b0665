#include "tools/EntryDecoder.h"

#include <algorithm>

#include "codec/PacketCodec.h"
#include "logformat/BodyRules.h"
#include "logformat/MaskFields.h"

namespace dumptool {

namespace {

// The two lengths come from the packet as decoded, the other values from its header.
HeaderValues ReadHeader(const codec::DecodedPacket& p) {
    const codec::PacketHeader& h = p.header;
    HeaderValues v;
    v.FunctionNo = h.functionNo;
    v.SenderMark = h.senderMark;
    v.ReturnCode = h.returnCode;
    v.PacketMark = h.packetMark;
    v.IsResponse = h.response;
    v.Priority = h.priority;
    v.Language = h.language;
    v.LivingTime = h.livingTime;
    v.ErrorNo = h.errorNo;
    v.ErrorInfo = h.errorInfo;
    v.ARInfo = h.arInfo;
    v.SystemNo = h.systemNo;
    v.HeaderLength = p.headerLength;
    v.BizLength = p.bodyLength;
    return v;
}

// Joins several failures into one note, as in "the body does not decode; the other body does not
// decode".
void AddNote(std::string& note, const std::string& text) {
    if (!note.empty()) note += "; ";
    note += text;
}

// The payload of every value of a masked field: a raw one's bytes too,
// though its cell shows only their count.
void AddMaskedBytes(const codec::BodyIndex& index, const std::vector<uint8_t>& masked, size_t base,
                    std::vector<ByteRange>& out) {
    for (size_t r = 0; r < static_cast<size_t>(index.rowCount); ++r)
        for (size_t f = 0; f < masked.size(); ++f) {
            const codec::CellRef& cell = index.Cell(r, f);
            if (masked[f] && !cell.IsNull() && cell.length > 0)
                out.push_back({base + cell.offset, cell.length});
        }
}

}  // namespace

// A hostile dump of ever new names costs no more than this many.
constexpr size_t kMaskCacheSize = 4096;

// Remembers the answer per name, since the same field names tend to return in entry after entry.
// Once the cache is full, new names are still checked each time, just not stored.
bool EntryDecoder::MaskedName(const std::string& name) {
    if (const auto it = masked_.find(name); it != masked_.end()) return it->second;
    const bool masked = logformat::IsMaskedFieldName(name);
    if (masked_.size() < kMaskCacheSize) masked_.emplace(name, masked);
    return masked;
}

std::optional<BodyTable> EntryDecoder::DecodeBody(const uint8_t* data, int32_t length, const char* which,
                                                  DecodedEntry& out) {
    std::optional<codec::BodyIndex> index =
        codec::IndexBody(data, static_cast<size_t>(length), codec::BodyFormatOf(data[0]));
    // The unpackers open a malformed body as one without fields.
    if (!index || index->fields.empty()) {
        AddNote(out.note, std::string("the ") + which + " does not decode");
        return std::nullopt;
    }
    std::vector<uint8_t> masked;
    masked.reserve(index->fields.size());
    for (const codec::FieldDef& field : index->fields)
        masked.push_back(!showSecrets_ && MaskedName(field.name));
    if (reportMasked_)
        AddMaskedBytes(*index, masked, static_cast<size_t>(data - out.raw->bytes.data()), out.maskedBytes);
    return BodyTable(std::move(*index), data, std::move(masked));
}

DecodedEntry EntryDecoder::Decode(const logformat::Entry& entry, Depth depth) {
    DecodedEntry out;
    out.raw = &entry;
    out.depth = depth;
    if (depth == Depth::None) return out;
    std::optional<codec::DecodedPacket> packet = codec::DecodePacket(entry.bytes.data(), entry.bytes.size());
    if (!packet) {
        out.note = "the packet does not decode";
        return out;
    }
    out.header = ReadHeader(*packet);
    out.decoded = true;
    if (depth == Depth::Header) return out;

    if (out.header->FunctionNo == logformat::kFileDataFunction) {
        out.body = BodyTable({logformat::kFileSizeField}, {std::to_string(out.header->BizLength)});
    } else if (packet->body && packet->bodyLength > 0) {
        out.body = DecodeBody(packet->body, packet->bodyLength, "body", out);
        out.decoded = out.decoded && out.body.has_value();
    }
    const codec::SectionView* other =
        packet->FindSection(logformat::kOtherBodyFirst, logformat::kOtherBodySecond);
    if (other) {
        out.otherBody = DecodeBody(other->data, other->length, "other body", out);
        out.decoded = out.decoded && out.otherBody.has_value();
    }
    // The data of a section that is not the other body is read by no one,
    // so where its passwords lie is not known: all of it is hidden.
    if (reportMasked_)
        for (const codec::SectionView& section : packet->sections)
            if (&section != other && section.length > 0)
                out.maskedBytes.push_back({static_cast<size_t>(section.data - entry.bytes.data()),
                                           static_cast<size_t>(section.length)});
    // The hex writers walk them rising, whatever order the sections have.
    std::sort(out.maskedBytes.begin(), out.maskedBytes.end(),
              [](const ByteRange& a, const ByteRange& b) { return a.offset < b.offset; });
    return out;
}

void EntryDecoder::Deepen(DecodedEntry& entry, Depth depth) {
    if (depth <= entry.depth) return;
    const std::optional<DecodedEntry::Row> matched = entry.matchedRow;
    entry = Decode(*entry.raw, depth);
    entry.matchedRow = matched;
}

}  // namespace dumptool
