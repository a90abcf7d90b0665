#include "cominfo/RecordStore.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kFirstRingSize = 16;

void* CallocZeroed(size_t n) { return std::calloc(n, 1); }

RecordStore::ZeroedAllocator g_allocate = &CallocZeroed;

void Release(PacketRecord& record) {
    std::free(record.Data);
    record.Data = nullptr;
    record.Size = 0;
}

}  // namespace

RecordStore::~RecordStore() { ReleaseAll(); }

const PacketRecord* RecordStore::At(int32_t index) const {
    if (index < 0 || index >= Count()) return nullptr;
    const PacketRecord& record = slots_[Position(static_cast<size_t>(index))];
    return record.Data ? &record : nullptr;
}

void RecordStore::Append(const void* data, int32_t length) {
    PacketRecord record;
    if (length > 0) {
        record.Data = static_cast<uint8_t*>(g_allocate(static_cast<size_t>(length)));
        if (record.Data) {
            record.Size = length;
            std::memcpy(record.Data, data, static_cast<size_t>(length));
        }
    }
    if (count_ == slots_.size()) {
        try {
            Grow();
        } catch (...) {
            Release(record);
            throw;
        }
    }
    slots_[Position(count_)] = record;
    ++count_;
}

// Doubling keeps appends amortised O(1); the entries are laid out again
// from position 0.
void RecordStore::Grow() {
    std::vector<PacketRecord> bigger(slots_.empty() ? kFirstRingSize : slots_.size() * 2);
    for (size_t i = 0; i < count_; ++i) bigger[i] = slots_[Position(i)];
    slots_.swap(bigger);
    head_ = 0;
}

void RecordStore::ReleaseOldest() {
    if (count_ == 0) return;
    Release(slots_[head_]);
    head_ = Position(1);
    --count_;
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
    ZeroedAllocator old = g_allocate;
    g_allocate = allocator ? allocator : &CallocZeroed;
    return old;
}
