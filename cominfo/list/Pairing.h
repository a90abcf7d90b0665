// The request/answer pairs of the records in the store, kept as records
// come and go. An answer pairs with the most recent earlier request of the
// same key (function number, sender mark, packet mark) that has no answer
// yet. The waiting requests of each hash bucket form a chain, newest first,
// threaded through the requests' own link fields; a few bits of the key's
// hash in each row pass over most requests of other keys, and the key of a
// candidate is read back from its record. A record evicted costs nothing:
// links to records older than the oldest stored end where they point.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <vector>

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

// Reads back the key of a stored request; nothing when its header no
// longer decodes.
class KeyReader {
public:
    virtual ~KeyReader() = default;
    virtual std::optional<PairKey> KeyOf(int64_t seq) = 0;
};

class Pairing {
public:
    explicit Pairing(KeyReader& keys) : keys_(keys) {}

    // Sequence number of the record at index 0, and the records' count.
    int64_t FirstSeq() const { return firstSeq_; }
    int64_t EndSeq() const { return firstSeq_ + static_cast<int64_t>(count_); }

    // Starts empty at this sequence number.
    void Reset(int64_t firstSeq);
    // The next record, seq EndSeq(), paired at once; only while no record
    // waits to be paired. Answers the seq of the request it answered, or -1.
    int64_t Add(const PairFacts& facts);
    // The next records, to be paired later, in order, by PairNext.
    void AddPending(size_t records = 1);
    // Pairs the oldest record not paired yet, seq PairedEnd(); as Add.
    int64_t PairNext(const PairFacts& facts);
    // Records from here on are stored but not paired yet (they show no pair).
    int64_t PairedEnd() const { return pairedEnd_; }
    bool Pending() const { return pairedEnd_ < EndSeq(); }
    // The oldest record leaves.
    void DropOldest();
    // The newest record leaves, as if it had never come; facts as given to
    // Add (any for one not paired yet).
    void DropNewest(const PairFacts& facts);

    // Whether any answer has found its request since this was made (a
    // Reset keeps it): hosts whose marks never pair show no waiting.
    bool EverPaired() const { return everPaired_; }

    // The other half of seq's pair, or -1 (none, or evicted).
    int64_t Partner(int64_t seq) const;
    bool IsResponse(int64_t seq) const;
    // A request still waiting for its answer.
    bool IsWaiting(int64_t seq) const;
    bool Marked(int64_t seq) const;
    void SetMarked(int64_t seq, bool marked);

private:
    enum Flag : uint8_t {
        kResponse = 1,
        kWaiting = 2,  // link: seq delta to the next older waiting request of its bucket, 0 none
        kPaired = 4,   // link: seq delta to its other half
        kMarked = 8,
    };
    // The flags' high bits: a request's tag, some bits of its key's hash.
    static constexpr unsigned kTagShift = 4;
    // A waiting request found in its bucket's chain, and the one before it
    // (-1: it is the head).
    struct InChain {
        int64_t before = -1;
        int64_t seq = -1;
    };
    // Packed: 5 bytes a record instead of 8, for every record the list
    // holds while it is open.
    struct [[gnu::packed]] Row {
        int32_t link = 0;
        uint8_t flags = 0;
    };
    static_assert(sizeof(Row) == 5 && std::is_trivially_copyable_v<Row>);
    const Row* RowOf(int64_t seq) const;
    Row* RowOf(int64_t seq);
    static uint64_t Hash(const PairKey& key);
    static uint8_t TagOf(uint64_t hash) { return static_cast<uint8_t>((hash >> 32) & 0xF); }
    size_t BucketOf(uint64_t hash) const { return static_cast<size_t>(hash >> shift_); }
    int64_t Head(size_t bucket) const;
    void SetHead(size_t bucket, int64_t seq);
    // The next older waiting request of seq's chain, or -1.
    int64_t NextInChain(int64_t seq) const;
    // Links before (or the head when -1) to seq.
    void LinkTo(size_t bucket, int64_t before, int64_t seq);
    // The most recent waiting request of key, or seq -1.
    InChain FindWaiting(const PairKey& key, uint64_t hash);
    // Where a waiting seq goes in its chain: after the newer ones.
    InChain FindPlace(size_t bucket, int64_t seq) const;
    // The key of a stored request, from the recent ones or read back.
    std::optional<PairKey> KeyOf(int64_t seq);
    void RememberKey(int64_t seq, const PairKey& key);
    // Rebuilds the chains over this many buckets (a power of two).
    void Rehash(size_t buckets);
    // Heads kept as offsets from firstSeq_ from now on.
    void Rebase();

    // The records' rows in a ring of a power-of-two size, oldest at head_.
    Row& At(size_t i) { return ring_[(head_ + i) & ringMask_]; }
    const Row& At(size_t i) const { return ring_[(head_ + i) & ringMask_]; }
    void Grow(size_t atLeast);

    int64_t firstSeq_ = 0;
    int64_t pairedEnd_ = 0;
    bool everPaired_ = false;
    std::vector<Row> ring_;
    // The ring's size less one, kept: a vector's size of 5-byte rows is a
    // division, on every record's path.
    size_t ringMask_ = 0;
    size_t head_ = 0;
    size_t count_ = 0;

    KeyReader& keys_;
    // Each bucket's newest waiting request, as seq - base_ + 1, 0 none: 4
    // bytes a bucket, at most one bucket per waiting request.
    std::vector<uint32_t> heads_;
    int64_t base_ = 0;
    unsigned shift_ = 64;  // 64 minus the bits of a bucket's number
    size_t waiting_ = 0;
    // The keys of recent requests, by seq, so that an answer soon after its
    // request reads nothing back.
    struct KnownKey {
        int64_t seq = -1;
        PairKey key;
    };
    static constexpr size_t kKnownKeys = 4096;
    std::vector<KnownKey> known_;
};

}  // namespace recordlist
