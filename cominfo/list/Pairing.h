// The request/answer pairs of the records in the store, kept as records
// come and go. An answer pairs with the most recent earlier request of the
// same key (function number, sender mark, packet mark) that has no answer
// yet: per key, the waiting requests form a stack, newest on top, threaded
// through the requests' own link fields, and a hash finds each key's top.
// A new record costs one hash step; a record evicted costs nothing (links
// to records older than the oldest stored end where they point).
#pragma once

#include <cstddef>
#include <cstdint>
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

class Pairing {
public:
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
    // Each key's top, in open addressing with linear probing: a pair that
    // takes one step per record allocates nothing per record, where a node
    // per key would allocate and free with every request and its answer.
    class Tops {
    public:
        // The seq kept for key, or -1.
        int64_t Find(const PairKey& key) const;
        void Set(const PairKey& key, int64_t seq);
        // The seq kept for key (or -1), and seq kept from now on: one probe.
        int64_t Exchange(const PairKey& key, int64_t seq);
        // The slot of key, or kNone; what it keeps, and a new seq for it
        // (below 0 erases the key): an answer's two steps on one probe.
        static constexpr size_t kNone = SIZE_MAX;
        size_t Locate(const PairKey& key) const;
        int64_t SeqIn(size_t slot) const { return SeqOf(slots_[slot]); }
        void Replace(size_t slot, int64_t seq);
        void Erase(const PairKey& key);
        // Empties the hash; seqs kept from now on are at least base.
        void Clear(int64_t base);
        size_t Size() const { return used_; }
        // Erases the keys whose seq is below first, which becomes the base.
        void EraseBelow(int64_t first);
        // Whether seq is too far past the base to be kept as an offset.
        bool OutOfReach(int64_t seq) const { return seq - base_ >= INT32_MAX; }

    private:
        // The seq as an offset from base_: 16 bytes a slot, not 24, for
        // traffic where every request waits with a key of its own.
        struct Slot {
            PairKey key;
            int32_t offset = -1;  // -1: free
            bool Free() const { return offset < 0; }
        };
        static_assert(sizeof(Slot) == 16);
        int64_t SeqOf(const Slot& slot) const { return slot.Free() ? -1 : base_ + slot.offset; }
        int32_t OffsetOf(int64_t seq) const { return static_cast<int32_t>(seq - base_); }
        size_t Home(const PairKey& key) const;
        // The slot holding key, or the free slot where it would go.
        size_t Probe(const PairKey& key) const;
        void EraseAt(size_t at);
        void Grow();

        std::vector<Slot> slots_;
        size_t mask_ = 0;  // slots less one, kept for the same reason as ringMask_
        size_t used_ = 0;
        int64_t base_ = 0;
        // 64 minus the bits of a slot's number.
        unsigned shift_ = 63;
    };
    enum Flag : uint8_t {
        kResponse = 1,
        kWaiting = 2,  // link: seq delta to the next older waiting request of its key, 0 none
        kPaired = 4,   // link: seq delta to its other half
        kMarked = 8,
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
    // The waiting request a key's stack has on top, or -1.
    int64_t Top(const PairKey& key) const;
    void SetTop(const PairKey& key, int64_t seq);
    // Forgets keys whose top was evicted, when they outnumber the records.
    void SweepStale();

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
    Tops tops_;
};

}  // namespace recordlist
