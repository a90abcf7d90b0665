#include "cominfo/list/Pairing.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace recordlist {

void Pairing::Reset(int64_t firstSeq) {
    firstSeq_ = firstSeq;
    pairedEnd_ = firstSeq;
    ring_.clear();
    ringMask_ = 0;
    head_ = 0;
    count_ = 0;
    heads_.clear();
    base_ = firstSeq;
    shift_ = 64;
    waiting_ = 0;
    known_.clear();
}

void Pairing::Grow(size_t atLeast) {
    size_t size = ring_.empty() ? 64 : ring_.size();
    while (size < atLeast) size *= 2;
    std::vector<Row> bigger(size);
    for (size_t i = 0; i < count_; ++i) bigger[i] = At(i);
    ring_ = std::move(bigger);
    ringMask_ = size - 1;
    head_ = 0;
}

const Pairing::Row* Pairing::RowOf(int64_t seq) const {
    if (seq < firstSeq_ || seq >= EndSeq()) return nullptr;
    return &At(static_cast<size_t>(seq - firstSeq_));
}

Pairing::Row* Pairing::RowOf(int64_t seq) {
    return const_cast<Row*>(static_cast<const Pairing*>(this)->RowOf(seq));
}

int64_t Pairing::Add(const PairFacts& facts) {
    AddPending();
    return PairNext(facts);
}

// Rows are plain bytes and a new one is all zero: a store's worth is
// cleared at memset speed, in at most two runs of the ring.
void Pairing::AddPending(size_t records) {
    if (count_ + records > ring_.size()) {
        // A grown ring's rows past the kept ones are new, all zero.
        Grow(count_ + records);
        count_ += records;
        return;
    }
    while (records > 0) {
        const size_t at = (head_ + count_) & ringMask_;
        const size_t run = std::min(records, ring_.size() - at);
        std::memset(static_cast<void*>(&ring_[at]), 0, run * sizeof(Row));
        count_ += run;
        records -= run;
    }
}

int64_t Pairing::PairNext(const PairFacts& facts) {
    if (!Pending()) return -1;
    const int64_t seq = pairedEnd_++;
    Row& row = At(static_cast<size_t>(seq - firstSeq_));
    // A mark set before the record was paired stays.
    const auto marked = static_cast<uint8_t>(row.flags & kMarked);
    row.flags = marked;
    row.link = 0;
    if (!facts.decoded) return -1;
    const uint64_t hash = Hash(facts.key);
    if (!facts.response) {
        if (heads_.empty()) Rehash(64);
        if (seq - base_ + 1 >= UINT32_MAX) Rebase();
        const size_t bucket = BucketOf(hash);
        const int64_t head = Head(bucket);
        row.flags = static_cast<uint8_t>(marked | kWaiting | (TagOf(hash) << kTagShift));
        row.link = head < 0 ? 0 : static_cast<int32_t>(head - seq);
        SetHead(bucket, seq);
        RememberKey(seq, facts.key);
        if (++waiting_ > heads_.size()) Rehash(2 * heads_.size());
        return -1;
    }
    row.flags = static_cast<uint8_t>(marked | kResponse);
    if (heads_.empty()) return -1;
    const InChain found = FindWaiting(facts.key, hash);
    if (found.seq < 0) return -1;
    const int64_t top = found.seq;
    LinkTo(BucketOf(hash), found.before, NextInChain(top));
    --waiting_;
    Row& request = At(static_cast<size_t>(top - firstSeq_));
    request.flags = static_cast<uint8_t>((request.flags & ~kWaiting) | kPaired);
    request.link = static_cast<int32_t>(seq - top);
    row.flags = static_cast<uint8_t>(row.flags | kPaired);
    row.link = static_cast<int32_t>(top - seq);
    everPaired_ = true;
    return top;
}

void Pairing::DropOldest() {
    if (count_ == 0) return;
    if ((At(0).flags & kWaiting) != 0) --waiting_;
    head_ = (head_ + 1) & ringMask_;
    --count_;
    ++firstSeq_;
    if (pairedEnd_ < firstSeq_) pairedEnd_ = firstSeq_;
}

// Undone in the reverse order of Add: with every newer record gone, a
// waiting request is the head of its bucket, and the request this answer
// took goes back into its chain after the newer waiting ones.
void Pairing::DropNewest(const PairFacts& facts) {
    if (count_ == 0) return;
    const int64_t seq = EndSeq() - 1;
    const Row row = At(count_ - 1);
    if (!known_.empty() && known_[static_cast<size_t>(seq) % kKnownKeys].seq == seq)
        known_[static_cast<size_t>(seq) % kKnownKeys].seq = -1;
    // Not paired yet: nothing of it is anywhere else.
    if (seq >= pairedEnd_) {
        --count_;
        return;
    }
    pairedEnd_ = seq;
    if (!facts.decoded || heads_.empty()) {
        --count_;
        return;
    }
    const size_t bucket = BucketOf(Hash(facts.key));
    if ((row.flags & kWaiting) != 0) {
        const InChain place = FindPlace(bucket, seq);
        if (place.seq == seq) {
            LinkTo(bucket, place.before, NextInChain(seq));
            --waiting_;
        }
    } else if ((row.flags & (kResponse | kPaired)) == (kResponse | kPaired)) {
        const int64_t requestSeq = seq + row.link;
        Row* request = RowOf(requestSeq);
        if (request) {
            const InChain place = FindPlace(bucket, requestSeq);
            request->flags = static_cast<uint8_t>((request->flags & ~kPaired) | kWaiting);
            request->link = place.seq < 0 ? 0 : static_cast<int32_t>(place.seq - requestSeq);
            LinkTo(bucket, place.before, requestSeq);
            ++waiting_;
        }
    }
    --count_;
}

int64_t Pairing::Partner(int64_t seq) const {
    const Row* row = RowOf(seq);
    if (!row || (row->flags & kPaired) == 0) return -1;
    const int64_t other = seq + row->link;
    return RowOf(other) ? other : -1;
}

bool Pairing::IsResponse(int64_t seq) const {
    const Row* row = RowOf(seq);
    return row && (row->flags & kResponse) != 0;
}

bool Pairing::IsWaiting(int64_t seq) const {
    const Row* row = RowOf(seq);
    return row && (row->flags & kWaiting) != 0;
}

bool Pairing::Marked(int64_t seq) const {
    const Row* row = RowOf(seq);
    return row && (row->flags & kMarked) != 0;
}

void Pairing::SetMarked(int64_t seq, bool marked) {
    Row* row = RowOf(seq);
    if (!row) return;
    row->flags = static_cast<uint8_t>(marked ? row->flags | kMarked : row->flags & ~kMarked);
}

// Two products side by side, not one after the other: the key's hash is
// on every record's path.
uint64_t Pairing::Hash(const PairKey& key) {
    const uint64_t low = (static_cast<uint64_t>(static_cast<uint32_t>(key.function)) << 32) |
                         static_cast<uint32_t>(key.packetMark);
    return (low * 0x9E3779B97F4A7C15ULL) ^ (static_cast<uint32_t>(key.sender) * 0xC2B2AE3D27D4EB4FULL);
}

int64_t Pairing::Head(size_t bucket) const {
    const uint32_t head = heads_[bucket];
    if (head == 0) return -1;
    const int64_t seq = base_ + head - 1;
    return seq < firstSeq_ ? -1 : seq;
}

void Pairing::SetHead(size_t bucket, int64_t seq) {
    heads_[bucket] = seq < firstSeq_ ? 0 : static_cast<uint32_t>(seq - base_ + 1);
}

int64_t Pairing::NextInChain(int64_t seq) const {
    const Row& row = At(static_cast<size_t>(seq - firstSeq_));
    if (row.link == 0) return -1;
    const int64_t next = seq + row.link;
    return next < firstSeq_ ? -1 : next;
}

void Pairing::LinkTo(size_t bucket, int64_t before, int64_t seq) {
    if (before < 0) {
        SetHead(bucket, seq);
        return;
    }
    At(static_cast<size_t>(before - firstSeq_)).link = seq < 0 ? 0 : static_cast<int32_t>(seq - before);
}

Pairing::InChain Pairing::FindWaiting(const PairKey& key, uint64_t hash) {
    const auto tag = TagOf(hash);
    InChain at{-1, Head(BucketOf(hash))};
    while (at.seq >= 0) {
        const Row& row = At(static_cast<size_t>(at.seq - firstSeq_));
        if ((row.flags >> kTagShift) == tag && KeyOf(at.seq) == key) return at;
        at = {at.seq, NextInChain(at.seq)};
    }
    return at;
}

Pairing::InChain Pairing::FindPlace(size_t bucket, int64_t seq) const {
    InChain at{-1, Head(bucket)};
    while (at.seq > seq) at = {at.seq, NextInChain(at.seq)};
    return at;
}

std::optional<PairKey> Pairing::KeyOf(int64_t seq) {
    if (!known_.empty()) {
        const KnownKey& known = known_[static_cast<size_t>(seq) % kKnownKeys];
        if (known.seq == seq) return known.key;
    }
    return keys_.KeyOf(seq);
}

void Pairing::RememberKey(int64_t seq, const PairKey& key) {
    if (known_.empty()) known_.resize(kKnownKeys);
    known_[static_cast<size_t>(seq) % kKnownKeys] = {seq, key};
}

// Oldest first, each pushed on its new bucket's head: every chain is again
// newest first. A request whose key no longer reads back waits no more.
void Pairing::Rehash(size_t buckets) {
    heads_.assign(buckets, 0);
    shift_ = 64 - static_cast<unsigned>(std::countr_zero(buckets));
    base_ = firstSeq_;
    for (int64_t seq = firstSeq_; seq < pairedEnd_; ++seq) {
        Row& row = At(static_cast<size_t>(seq - firstSeq_));
        if ((row.flags & kWaiting) == 0) continue;
        const std::optional<PairKey> key = KeyOf(seq);
        if (!key) {
            row.flags = static_cast<uint8_t>(row.flags & ~kWaiting);
            row.link = 0;
            --waiting_;
            continue;
        }
        const size_t bucket = BucketOf(Hash(*key));
        const int64_t head = Head(bucket);
        row.link = head < 0 ? 0 : static_cast<int32_t>(head - seq);
        SetHead(bucket, seq);
    }
}

void Pairing::Rebase() {
    for (size_t bucket = 0; bucket < heads_.size(); ++bucket) {
        const int64_t head = Head(bucket);
        heads_[bucket] = head < 0 ? 0 : static_cast<uint32_t>(head - firstSeq_ + 1);
    }
    base_ = firstSeq_;
}

}  // namespace recordlist
