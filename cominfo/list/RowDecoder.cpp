#include "cominfo/list/RowDecoder.h"

#include <algorithm>
#include <array>
#include <string>

#include "logformat/BodyRules.h"
#include "logformat/CellText.h"
#include "logformat/MaskFields.h"
#include "logformat/PrintableText.h"

namespace recordlist {

namespace {
// How many fields of the first body row the summary shows.
constexpr int32_t kSummaryFields = 4;
}  // namespace

bool RowDecoder::UnpackHeader(int32_t index) {
    IX7CommDataUnpacker* header = source_.HeaderUnpacker();
    const RecordBytes record = source_.At(index);
    if (!header || !record.data) return false;
    source_.HeaderUnpackerTaken();
    return header->Unpack(record.data, record.size);
}

RowFacts RowDecoder::HeldFacts(bool ok, int32_t size) {
    RowFacts facts;
    facts.length = size;
    IX7CommDataUnpacker* h = source_.HeaderUnpacker();
    if (!ok || !h) return facts;
    facts.decoded = true;
    facts.response = h->IsResponse();
    facts.function = h->GetFunctionNo();
    facts.sender = h->GetSenderMark();
    facts.packetMark = h->GetPacketMark();
    facts.errorNo = h->GetErrorNo();
    return facts;
}

PairFacts RowDecoder::HeldPairFacts(bool ok) {
    PairFacts facts;
    IX7CommDataUnpacker* h = source_.HeaderUnpacker();
    if (!ok || !h) return facts;
    facts.decoded = true;
    facts.response = h->IsResponse();
    facts.key = {h->GetFunctionNo(), h->GetSenderMark(), h->GetPacketMark()};
    return facts;
}

RowFacts RowDecoder::Facts(int32_t index) {
    const bool ok = UnpackHeader(index);
    return HeldFacts(ok, source_.At(index).size);
}

PairFacts RowDecoder::PairFactsAt(int32_t index) { return HeldPairFacts(UnpackHeader(index)); }

std::optional<PairKey> RowDecoder::KeyOf(int64_t seq) {
    const int64_t index = seq - source_.FirstSeq();
    if (index < 0 || index >= source_.Count()) return std::nullopt;
    moved_ = true;
    const PairFacts facts = PairFactsAt(static_cast<int32_t>(index));
    if (!facts.decoded) return std::nullopt;
    return facts.key;
}

// The loop of PairFactsAt with what does not change taken out of it: a
// million records pass here when the list opens. The records' bytes come
// a span at a time, the clock is read once per span.
bool RowDecoder::PairUntil(Pairing& pairing, std::chrono::steady_clock::time_point deadline) {
    IX7CommDataUnpacker* h = source_.HeaderUnpacker();
    if (h && pairing.Pending()) source_.HeaderUnpackerTaken();
    std::array<RecordBytes, 64> span{};
    for (bool firstSpan = true; pairing.Pending(); firstSpan = false) {
        const auto first = static_cast<int32_t>(pairing.PairedEnd() - pairing.FirstSeq());
        // The first record alone: a slice with no time left pairs one.
        const int64_t spanLength = firstSpan ? 1 : static_cast<int64_t>(span.size());
        const auto length =
            static_cast<int32_t>(std::min<int64_t>(spanLength, pairing.EndSeq() - pairing.PairedEnd()));
        const int32_t given = std::max(source_.Span(first, span.data(), length), 0);
        // Records the store no longer gives pair as empty entries.
        std::fill(span.begin() + given, span.begin() + length, RecordBytes{});
        for (int32_t i = 0; i < length; ++i) {
            const RecordBytes& record = span[static_cast<size_t>(i)];
            PairFacts facts;
            if (h && record.data && h->Unpack(record.data, record.size)) {
                facts.decoded = true;
                facts.response = h->IsResponse();
                facts.key = {h->GetFunctionNo(), h->GetSenderMark(), h->GetPacketMark()};
            }
            pairing.PairNext(facts);
        }
        if (std::chrono::steady_clock::now() >= deadline) break;
    }
    return !pairing.Pending();
}

Summary RowDecoder::SummaryAt(int32_t index) {
    Summary summary;
    if (!UnpackHeader(index)) {
        summary.kind = Summary::Kind::NotDecoded;
        return summary;
    }
    IX7CommDataUnpacker& h = *source_.HeaderUnpacker();
    if (h.GetErrorNo() != 0) {
        summary.kind = Summary::Kind::Error;
        summary.text = logformat::PrintableText(h.GetErrorInfo());
        return summary;
    }
    if (h.GetFunctionNo() == logformat::kFileDataFunction) {
        summary.kind = Summary::Kind::Fields;
        summary.text = std::string(logformat::kFileSizeField) + "=" + std::to_string(h.GetBizLength());
        return summary;
    }
    return BodySummary();
}

// The first row's first fields, each by name as the log window reads them;
// an unpacker that throws leaves what was read before it. Names and values
// are made printable, so that a copied row stays one line of cells.
Summary RowDecoder::BodySummary() {
    Summary summary;
    IX7CommDataUnpacker& h = *source_.HeaderUnpacker();
    const uint8_t* body = h.GetBizBody();
    const int32_t length = h.GetBizLength();
    if (!body || length <= 0) return summary;
    IBizUnpacker* unpacker =
        logformat::ReadsAsBiz2(body[0]) ? source_.Biz2Unpacker() : source_.Biz1Unpacker();
    if (!unpacker) return summary;
    try {
        unpacker->Open(body, length);
        unpacker->First();
        if (unpacker->Eof()) return summary;
        const int32_t fields = std::min(unpacker->GetFieldCount(), kSummaryFields);
        for (int32_t j = 0; j < fields; ++j) {
            const Variant key(unpacker->GetField(Variant(j))->GetName());
            IBizField* field = unpacker->GetField(key);
            const std::string& name = key.AsText();
            if (!summary.text.empty()) summary.text += "  ";
            logformat::AppendPrintable(summary.text, name);
            summary.text += '=';
            logformat::AppendPrintable(summary.text,
                                       logformat::CellText(*field, logformat::IsMaskedFieldName(name)));
            summary.kind = Summary::Kind::Fields;
        }
    } catch (...) {
        // What was read stays.
    }
    return summary;
}

}  // namespace recordlist
