#include "cominfo/RecordStore.h"

namespace {
constexpr size_t kFirstRingSize = 16;
}  // namespace

RecordStore::RecordStore(ZeroedAllocator allocator)
    : allocator_(allocator), slots_(NewRing(kFirstRingSize)), capacity_(kFirstRingSize) {
    if (!slots_) throw std::bad_alloc();
}

RecordStore::~RecordStore() {
    for (size_t i = 0; i < count_; ++i) Release(slots_[Position(i)]);
    ::operator delete(slots_);
}

const PacketRecord* RecordStore::At(int32_t index) const {
    if (index < 0 || index >= Count()) return nullptr;
    const PacketRecord& record = slots_[Position(static_cast<size_t>(index))];
    return record.Data ? &record : nullptr;
}

int64_t RecordStore::TimeAt(int32_t index) const {
    const PacketRecord* record = At(index);
    if (!record) return 0;
    int64_t ticks = 0;
    std::memcpy(&ticks, record->Data + record->Size, kTimeBytes);
    return clock_.WallMicros(ticks);
}

// Doubling keeps appends amortised O(1); the entries are laid out again
// from position 0.
bool RecordStore::TryGrow() {
    PacketRecord* bigger = NewRing(capacity_ * 2);
    if (!bigger) return false;
    // Only the pointers are copied, so the new ring takes over the packets: with 16 slots and
    // head_ at 5, entry 11 moves from slot 0 to slot 11.
    for (size_t i = 0; i < count_; ++i) bigger[i] = slots_[Position(i)];
    ::operator delete(slots_);
    slots_ = bigger;
    capacity_ *= 2;
    head_ = 0;
    return true;
}

void RecordStore::MakeRoom() {
    // A failed TryGrow leaves the ring full, so the eviction frees the slot Append writes next.
    if (!TryGrow()) ReleaseOldest();
}

void RecordStore::ReleaseNewest() {
    if (count_ == 0) return;
    Release(slots_[Position(count_ - 1)]);
    --count_;
}

void RecordStore::ReleaseAll() {
    for (size_t i = 0; i < count_; ++i) Release(slots_[Position(i)]);
    head_ = 0;
    firstSeq_ += static_cast<int64_t>(count_);
    count_ = 0;
    if (capacity_ == kFirstRingSize) return;
    // A smaller ring when one can be had; otherwise the big one, now empty.
    if (PacketRecord* first = NewRing(kFirstRingSize)) {
        ::operator delete(slots_);
        slots_ = first;
        capacity_ = kFirstRingSize;
    }
}
