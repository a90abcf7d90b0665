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
    tops_.Clear(firstSeq);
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

int64_t Pairing::Top(const PairKey& key) const {
    const int64_t top = tops_.Find(key);
    return top < firstSeq_ ? -1 : top;
}

void Pairing::SetTop(const PairKey& key, int64_t seq) {
    if (seq < 0) {
        tops_.Erase(key);
    } else {
        tops_.Set(key, seq);
    }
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
    if (!facts.response) {
        if (tops_.OutOfReach(seq)) tops_.EraseBelow(firstSeq_);
        const int64_t top = tops_.Exchange(facts.key, seq);
        row.flags = static_cast<uint8_t>(marked | kWaiting);
        if (top >= firstSeq_) row.link = static_cast<int32_t>(top - seq);
        SweepStale();
        return -1;
    }
    row.flags = static_cast<uint8_t>(marked | kResponse);
    const size_t slot = tops_.Locate(facts.key);
    if (slot == Tops::kNone) return -1;
    const int64_t top = tops_.SeqIn(slot);
    if (top < firstSeq_) {
        tops_.Replace(slot, -1);
        return -1;
    }
    Row& request = At(static_cast<size_t>(top - firstSeq_));
    const int64_t next = request.link != 0 ? top + request.link : -1;
    tops_.Replace(slot, next >= firstSeq_ ? next : -1);
    request.flags = static_cast<uint8_t>((request.flags & ~kWaiting) | kPaired);
    request.link = static_cast<int32_t>(seq - top);
    row.flags = static_cast<uint8_t>(row.flags | kPaired);
    row.link = static_cast<int32_t>(top - seq);
    everPaired_ = true;
    return top;
}

void Pairing::DropOldest() {
    if (count_ == 0) return;
    head_ = (head_ + 1) & ringMask_;
    --count_;
    ++firstSeq_;
    if (pairedEnd_ < firstSeq_) pairedEnd_ = firstSeq_;
}

// Undone in the reverse order of Add: with every newer record gone, the
// request this answer took is again on top of its key's stack, and a
// waiting request is on top of its own.
void Pairing::DropNewest(const PairFacts& facts) {
    if (count_ == 0) return;
    const int64_t seq = EndSeq() - 1;
    const Row row = At(count_ - 1);
    --count_;
    // Not paired yet: nothing of it is anywhere else.
    if (seq >= pairedEnd_) return;
    pairedEnd_ = seq;
    if (!facts.decoded) return;
    if ((row.flags & kWaiting) != 0) {
        const int64_t next = row.link != 0 ? seq + row.link : -1;
        SetTop(facts.key, next >= firstSeq_ ? next : -1);
    } else if ((row.flags & (kResponse | kPaired)) == (kResponse | kPaired)) {
        const int64_t requestSeq = seq + row.link;
        Row* request = RowOf(requestSeq);
        if (!request) return;
        const int64_t top = Top(facts.key);
        request->flags = static_cast<uint8_t>((request->flags & ~kPaired) | kWaiting);
        request->link = top < 0 ? 0 : static_cast<int32_t>(top - requestSeq);
        SetTop(facts.key, requestSeq);
    }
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

// Every live top is a stored record, so after a sweep the hash holds no
// more keys than records; sweeping only past twice that keeps Add O(1)
// amortised.
void Pairing::SweepStale() {
    if (tops_.Size() <= 2 * count_ + 64) return;
    tops_.EraseBelow(firstSeq_);
}

// Two products side by side, not one after the other: the key's home is
// on every record's path.
size_t Pairing::Tops::Home(const PairKey& key) const {
    const uint64_t low = (static_cast<uint64_t>(static_cast<uint32_t>(key.function)) << 32) |
                         static_cast<uint32_t>(key.packetMark);
    const uint64_t h =
        (low * 0x9E3779B97F4A7C15ULL) ^ (static_cast<uint32_t>(key.sender) * 0xC2B2AE3D27D4EB4FULL);
    return static_cast<size_t>(h >> shift_) & mask_;
}

size_t Pairing::Tops::Probe(const PairKey& key) const {
    size_t at = Home(key);
    while (!slots_[at].Free() && !(slots_[at].key == key)) at = (at + 1) & mask_;
    return at;
}

int64_t Pairing::Tops::Find(const PairKey& key) const {
    if (used_ == 0) return -1;
    return SeqOf(slots_[Probe(key)]);
}

void Pairing::Tops::Set(const PairKey& key, int64_t seq) {
    if (slots_.empty() || 2 * (used_ + 1) > slots_.size()) Grow();
    Slot& slot = slots_[Probe(key)];
    if (slot.Free()) ++used_;
    slot.key = key;
    slot.offset = OffsetOf(seq);
}

int64_t Pairing::Tops::Exchange(const PairKey& key, int64_t seq) {
    if (slots_.empty() || 2 * (used_ + 1) > slots_.size()) Grow();
    Slot& slot = slots_[Probe(key)];
    const int64_t old = SeqOf(slot);
    if (slot.Free()) ++used_;
    slot.key = key;
    slot.offset = OffsetOf(seq);
    return old;
}

size_t Pairing::Tops::Locate(const PairKey& key) const {
    if (used_ == 0) return kNone;
    const size_t at = Probe(key);
    return slots_[at].Free() ? kNone : at;
}

void Pairing::Tops::Replace(size_t slot, int64_t seq) {
    if (seq < 0) {
        EraseAt(slot);
    } else {
        slots_[slot].offset = OffsetOf(seq);
    }
}

void Pairing::Tops::Erase(const PairKey& key) {
    if (used_ == 0) return;
    const size_t at = Probe(key);
    if (!slots_[at].Free()) EraseAt(at);
}

// Shifts back the slots after a freed one that probed past it, so a probe
// never stops short at a hole.
void Pairing::Tops::EraseAt(size_t at) {
    const size_t mask = mask_;
    slots_[at].offset = -1;
    --used_;
    for (size_t next = (at + 1) & mask; !slots_[next].Free(); next = (next + 1) & mask) {
        const size_t home = Home(slots_[next].key);
        // Stays when its home lies cyclically in (at, next].
        const bool stays = at <= next ? (home > at && home <= next) : (home > at || home <= next);
        if (stays) continue;
        slots_[at] = slots_[next];
        slots_[next].offset = -1;
        at = next;
    }
}

void Pairing::Tops::Clear(int64_t base) {
    slots_.clear();
    mask_ = 0;
    used_ = 0;
    base_ = base;
}

// Every kept seq is a stored record's, so after this the offsets reach no
// further than the store's count.
void Pairing::Tops::EraseBelow(int64_t first) {
    std::vector<std::pair<PairKey, int64_t>> kept;
    kept.reserve(used_);
    for (const Slot& slot : slots_)
        if (SeqOf(slot) >= first) kept.emplace_back(slot.key, SeqOf(slot));
    Clear(first);
    for (const auto& [key, seq] : kept) Set(key, seq);
}

void Pairing::Tops::Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 256 : old.size() * 2, Slot{});
    // The product's top bits, where every bit of the key has reached.
    shift_ = 64 - static_cast<unsigned>(std::countr_zero(slots_.size()));
    mask_ = slots_.size() - 1;
    used_ = 0;
    for (const Slot& slot : old)
        if (!slot.Free()) Set(slot.key, SeqOf(slot));
}

}  // namespace recordlist
