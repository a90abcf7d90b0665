#include "cominfo/RecordStore.h"

namespace {
constexpr size_t kFirstRingSize = 16;
}  // namespace

RecordStore::~RecordStore() { ReleaseAll(); }

const PacketRecord* RecordStore::At(int32_t index) const {
    if (index < 0 || index >= Count()) return nullptr;
    const PacketRecord& record = slots_[Position(static_cast<size_t>(index))];
    return record.Data ? &record : nullptr;
}

// Doubling keeps appends amortised O(1); the entries are laid out again
// from position 0.
void RecordStore::Grow() {
    std::vector<PacketRecord> bigger(slots_.empty() ? kFirstRingSize : slots_.size() * 2);
    for (size_t i = 0; i < count_; ++i) bigger[i] = slots_[Position(i)];
    slots_.swap(bigger);
    head_ = 0;
}

void RecordStore::ReleaseNewest() {
    if (count_ == 0) return;
    Release(slots_[Position(count_ - 1)]);
    --count_;
}

void RecordStore::ReleaseAll() {
    for (size_t i = 0; i < count_; ++i) Release(slots_[Position(i)]);
    std::vector<PacketRecord>().swap(slots_);
    head_ = 0;
    count_ = 0;
}

RecordStore::ZeroedAllocator RecordStore::SetAllocatorForTest(ZeroedAllocator allocator) {
    ZeroedAllocator old = allocatorForTest_;
    allocatorForTest_ = allocator;
    return old;
}
