#include "cominfo/list/Pairing.h"

namespace recordlist {

void Pairing::Reset(int64_t firstSeq) {
    firstSeq_ = firstSeq;
    pairedEnd_ = firstSeq;
    ring_.clear();
    head_ = 0;
    count_ = 0;
    tops_.Clear();
}

void Pairing::Reserve(size_t records) {
    if (records > ring_.size()) Grow(records);
}

void Pairing::Grow(size_t atLeast) {
    size_t size = ring_.empty() ? 64 : ring_.size();
    while (size < atLeast) size *= 2;
    std::vector<Row> bigger(size);
    for (size_t i = 0; i < count_; ++i) bigger[i] = At(i);
    ring_ = std::move(bigger);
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

void Pairing::AddPending() {
    if (count_ == ring_.size()) Grow(count_ + 1);
    At(count_++) = Row{};
}

int64_t Pairing::PairNext(const PairFacts& facts) {
    if (!Pending()) return -1;
    const int64_t seq = pairedEnd_++;
    Row& row = *RowOf(seq);
    // A mark set before the record was paired stays.
    row.flags = static_cast<uint8_t>(row.flags & kMarked);
    row.link = 0;
    int64_t answered = -1;
    if (facts.decoded && !facts.response) {
        int64_t top = tops_.Exchange(facts.key, seq);
        if (top < firstSeq_) top = -1;
        row.flags = static_cast<uint8_t>(row.flags | kWaiting);
        row.link = top < 0 ? 0 : static_cast<int32_t>(top - seq);
    } else if (facts.decoded) {
        row.flags = static_cast<uint8_t>(row.flags | kResponse);
        const size_t slot = tops_.Locate(facts.key);
        const int64_t top = slot == Tops::kNone ? -1 : tops_.SeqIn(slot);
        if (top >= 0 && top < firstSeq_) tops_.Replace(slot, -1);
        if (top >= firstSeq_) {
            Row& request = *RowOf(top);
            const int64_t next = request.link != 0 ? top + request.link : -1;
            tops_.Replace(slot, next >= firstSeq_ ? next : -1);
            request.flags = static_cast<uint8_t>((request.flags & ~kWaiting) | kPaired);
            request.link = static_cast<int32_t>(seq - top);
            row.flags = static_cast<uint8_t>(row.flags | kPaired);
            row.link = static_cast<int32_t>(top - seq);
            answered = top;
            everPaired_ = true;
        }
    }
    SweepStale();
    return answered;
}

void Pairing::DropOldest() {
    if (count_ == 0) return;
    head_ = (head_ + 1) & (ring_.size() - 1);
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

size_t Pairing::Tops::Home(const PairKey& key) const {
    uint64_t h = static_cast<uint32_t>(key.function);
    h = (h * 0x9E3779B97F4A7C15ULL) ^ static_cast<uint32_t>(key.sender);
    h = (h * 0x9E3779B97F4A7C15ULL) ^ static_cast<uint32_t>(key.packetMark);
    h *= 0x9E3779B97F4A7C15ULL;
    return static_cast<size_t>(h >> 32) & (slots_.size() - 1);
}

size_t Pairing::Tops::Probe(const PairKey& key) const {
    size_t at = Home(key);
    while (slots_[at].seq >= 0 && !(slots_[at].key == key)) at = (at + 1) & (slots_.size() - 1);
    return at;
}

int64_t Pairing::Tops::Find(const PairKey& key) const {
    if (used_ == 0) return -1;
    return slots_[Probe(key)].seq;
}

void Pairing::Tops::Set(const PairKey& key, int64_t seq) {
    if (slots_.empty() || 2 * (used_ + 1) > slots_.size()) Grow();
    Slot& slot = slots_[Probe(key)];
    if (slot.seq < 0) ++used_;
    slot.key = key;
    slot.seq = seq;
}

int64_t Pairing::Tops::Exchange(const PairKey& key, int64_t seq) {
    if (slots_.empty() || 2 * (used_ + 1) > slots_.size()) Grow();
    Slot& slot = slots_[Probe(key)];
    const int64_t old = slot.seq;
    if (old < 0) ++used_;
    slot.key = key;
    slot.seq = seq;
    return old;
}

size_t Pairing::Tops::Locate(const PairKey& key) const {
    if (used_ == 0) return kNone;
    const size_t at = Probe(key);
    return slots_[at].seq >= 0 ? at : kNone;
}

void Pairing::Tops::Replace(size_t slot, int64_t seq) {
    if (seq < 0) {
        EraseAt(slot);
    } else {
        slots_[slot].seq = seq;
    }
}

void Pairing::Tops::Erase(const PairKey& key) {
    if (used_ == 0) return;
    const size_t at = Probe(key);
    if (slots_[at].seq >= 0) EraseAt(at);
}

// Shifts back the slots after a freed one that probed past it, so a probe
// never stops short at a hole.
void Pairing::Tops::EraseAt(size_t at) {
    const size_t mask = slots_.size() - 1;
    slots_[at].seq = -1;
    --used_;
    for (size_t next = (at + 1) & mask; slots_[next].seq >= 0; next = (next + 1) & mask) {
        const size_t home = Home(slots_[next].key);
        // Stays when its home lies cyclically in (at, next].
        const bool stays = at <= next ? (home > at && home <= next) : (home > at || home <= next);
        if (stays) continue;
        slots_[at] = slots_[next];
        slots_[next].seq = -1;
        at = next;
    }
}

void Pairing::Tops::Clear() {
    slots_.clear();
    used_ = 0;
}

void Pairing::Tops::EraseBelow(int64_t first) {
    std::vector<Slot> kept;
    kept.reserve(used_);
    for (const Slot& slot : slots_)
        if (slot.seq >= first) kept.push_back(slot);
    Clear();
    for (const Slot& slot : kept) Set(slot.key, slot.seq);
}

void Pairing::Tops::Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
    used_ = 0;
    for (const Slot& slot : old)
        if (slot.seq >= 0) Set(slot.key, slot.seq);
}

}  // namespace recordlist
