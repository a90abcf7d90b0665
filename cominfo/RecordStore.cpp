#include "cominfo/RecordStore.h"

#include <cstdlib>
#include <cstring>

namespace {

void* CallocZeroed(size_t n) { return std::calloc(n, 1); }

RecordStore::ZeroedAllocator g_allocate = &CallocZeroed;

void Release(PacketRecord& record) {
    std::free(record.Data);
    record.Data = nullptr;
}

}  // namespace

RecordStore::~RecordStore() { ReleaseAll(); }

const PacketRecord* RecordStore::At(int32_t index) const {
    if (index < 0 || index >= Count()) return nullptr;
    const PacketRecord& record = entries_[static_cast<size_t>(index)];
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
    try {
        entries_.push_back(record);
    } catch (...) {
        Release(record);
        throw;
    }
}

void RecordStore::ReleaseOldest() {
    if (entries_.empty()) return;
    Release(entries_.front());
    entries_.pop_front();
}

void RecordStore::ReleaseNewest() {
    if (entries_.empty()) return;
    Release(entries_.back());
    entries_.pop_back();
}

void RecordStore::ReleaseAll() {
    for (PacketRecord& record : entries_) Release(record);
    entries_.clear();
}

RecordStore::ZeroedAllocator RecordStore::SetAllocatorForTest(ZeroedAllocator allocator) {
    ZeroedAllocator old = g_allocate;
    g_allocate = allocator ? allocator : &CallocZeroed;
    return old;
}
