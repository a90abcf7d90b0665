// The request/answer pairs of the records in the store, kept as records
// come and go. An answer pairs with the most recent earlier request of the
// same key (function number, sender mark, packet mark) that has no answer
// yet: per key, the waiting requests form a stack, newest on top, threaded
// through the requests' own link fields, and a hash finds each key's top.
// A new record costs one hash step; a record evicted costs nothing (links
// to records older than the oldest stored end where they point).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <unordered_map>

namespace recordlist {

struct PairKey {
    int32_t function = 0;
    int32_t sender = 0;
    int32_t packetMark = 0;
    bool operator==(const PairKey&) const = default;
};

// What pairing needs of a record: whether its header decoded, its direction
// and key.
struct PairFacts {
    bool decoded = false;
    bool response = false;
    PairKey key;
};

class Pairing {
public:
    // Sequence number of the record at index 0, and the records' count.
    int64_t FirstSeq() const { return firstSeq_; }
    int64_t EndSeq() const { return firstSeq_ + static_cast<int64_t>(rows_.size()); }

    // Starts empty at this sequence number.
    void Reset(int64_t firstSeq);
    // The next record, seq EndSeq(). Answers the seq of the request it
    // answered, or -1.
    int64_t Add(const PairFacts& facts);
    // The oldest record leaves.
    void DropOldest();
    // The newest record leaves, as if it had never come; facts as given to Add.
    void DropNewest(const PairFacts& facts);

    // The other half of seq's pair, or -1 (none, or evicted).
    int64_t Partner(int64_t seq) const;
    bool IsResponse(int64_t seq) const;
    // A request still waiting for its answer.
    bool IsWaiting(int64_t seq) const;
    bool Marked(int64_t seq) const;
    void SetMarked(int64_t seq, bool marked);

private:
    struct KeyHash {
        size_t operator()(const PairKey& k) const {
            uint64_t h = static_cast<uint32_t>(k.function);
            h = h * 0x9E3779B97F4A7C15ULL ^ static_cast<uint32_t>(k.sender);
            h = h * 0x9E3779B97F4A7C15ULL ^ static_cast<uint32_t>(k.packetMark);
            return static_cast<size_t>(h ^ (h >> 29));
        }
    };
    enum Flag : uint8_t {
        kResponse = 1,
        kWaiting = 2,  // link: seq delta to the next older waiting request of its key, 0 none
        kPaired = 4,   // link: seq delta to its other half
        kMarked = 8,
    };
    struct Row {
        int32_t link = 0;
        uint8_t flags = 0;
    };
    const Row* RowOf(int64_t seq) const;
    Row* RowOf(int64_t seq);
    // The waiting request a key's stack has on top, or -1.
    int64_t Top(const PairKey& key) const;
    void SetTop(const PairKey& key, int64_t seq);
    // Forgets keys whose top was evicted, when they outnumber the records.
    void SweepStale();

    int64_t firstSeq_ = 0;
    std::deque<Row> rows_;
    std::unordered_map<PairKey, int64_t, KeyHash> tops_;
};

}  // namespace recordlist
