// Decoding one stored record for the list, through the host's unpackers:
// the header facts, the summary of its body. Every unpack of the header
// first tells the log window, which then forgets the record it thought the
// unpacker held.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <utility>

#include "cominfo/list/Pairing.h"
#include "cominfo/list/RecordSource.h"
#include "cominfo/list/RowFacts.h"

namespace recordlist {

class RowDecoder : public KeyReader {
public:
    explicit RowDecoder(RecordSource& source) : source_(source) {}

    // A stored request's key read back for the pairing, by seq.
    std::optional<PairKey> KeyOf(int64_t seq) override;
    // Whether a key was read back since the last call: the header unpacker
    // then holds another record.
    bool TakeMoved() { return std::exchange(moved_, false); }

    // Unpacks the record at index with the header unpacker; false for an
    // empty entry, a missing unpacker or a failed unpack.
    bool UnpackHeader(int32_t index);
    // What the header unpacker holds now, with ok its unpack's answer.
    RowFacts HeldFacts(bool ok, int32_t size);
    PairFacts HeldPairFacts(bool ok);
    // The facts of the record at index (one unpack).
    RowFacts Facts(int32_t index);
    PairFacts PairFactsAt(int32_t index);
    // The summary of the record at index (one unpack, one body opened).
    Summary SummaryAt(int32_t index);
    // Pairs the records pairing holds but has not paired yet, oldest first,
    // until they are all paired (true) or the deadline has passed.
    bool PairUntil(Pairing& pairing, std::chrono::steady_clock::time_point deadline);

private:
    Summary BodySummary();

    RecordSource& source_;
    bool moved_ = false;
};

}  // namespace recordlist
