// The bounded log of captured packets: an ordered list of entries, index 0
// the oldest. An entry holds a record or is empty (its copy could not be
// allocated). Eviction at the front and trimming at the back are O(1).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

struct PacketRecord {
    uint8_t* Data = nullptr;  // owned copy of the packet, Size bytes
    int32_t Size = 0;
};

class RecordStore {
public:
    // Allocates n zero-filled bytes, or null. A seam for tests.
    using ZeroedAllocator = void* (*)(size_t n);

    RecordStore() = default;
    ~RecordStore();
    RecordStore(const RecordStore&) = delete;
    RecordStore& operator=(const RecordStore&) = delete;

    int32_t Count() const { return static_cast<int32_t>(entries_.size()); }
    bool Empty() const { return entries_.empty(); }

    // The record at index, or null for an empty entry or an index out of range.
    const PacketRecord* At(int32_t index) const;
    bool IsEmptyEntry(int32_t index) const { return At(index) == nullptr; }

    // Appends a copy of the packet, or an empty entry when the copy cannot be
    // allocated (a negative length included).
    void Append(const void* data, int32_t length);
    void ReleaseOldest();
    void ReleaseNewest();
    void ReleaseAll();

    static ZeroedAllocator SetAllocatorForTest(ZeroedAllocator allocator);

private:
    // An empty entry has Data null and Size 0.
    std::deque<PacketRecord> entries_;
};
