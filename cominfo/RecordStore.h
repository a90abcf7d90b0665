// The bounded log of captured packets: an ordered list of entries, index 0
// the oldest. An entry holds a record or is empty (its copy could not be
// allocated). Entries sit in a ring, so eviction at the front and trimming
// at the back are O(1) and a full store appends without allocating slots.
// The ring and the copies come from one allocator, the store's own unless
// it was given another. Each record keeps the time it was appended, in the
// capture clock's ticks, in the block of its copy just after the bytes
// (a block capture touches anyway, where a field in the ring would cost a
// cache miss per packet in a big store; after them, the copy starts where
// the allocator's block does, as a bare copy would), and a sequence number
// that stays with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

#include "platform/CaptureClock.h"

struct PacketRecord {
    uint8_t* Data = nullptr;  // owned copy of the packet, Size bytes
    int32_t Size = 0;
};

class RecordStore {
public:
    // Allocates n zero-filled bytes that ::operator delete releases, or
    // null. Null stands for the store's own, which is inline: a pointer is
    // called only when one was given, so capture pays a test and no call.
    using ZeroedAllocator = void* (*)(size_t n);

    // Throws std::bad_alloc when not even the first ring can be had.
    explicit RecordStore(ZeroedAllocator allocator = nullptr);
    ~RecordStore();
    RecordStore(const RecordStore&) = delete;
    RecordStore& operator=(const RecordStore&) = delete;

    int32_t Count() const { return static_cast<int32_t>(count_); }
    bool Empty() const { return count_ == 0; }

    // The record at index, or null for an empty entry or an index out of range.
    const PacketRecord* At(int32_t index) const;
    bool IsEmptyEntry(int32_t index) const { return At(index) == nullptr; }
    // When the record at index was appended, in microseconds since the
    // epoch (wall clock); 0 for an empty entry or out of range.
    int64_t TimeAt(int32_t index) const;
    // The sequence number of the entry at index 0: each entry appended gets
    // the next one, and keeps it while it is stored (eviction raises this by
    // one, releasing all by the count released; releasing the newest leaves it).
    int64_t FirstSeq() const { return firstSeq_; }
    // Bytes of a record's block that hold its time.
    static constexpr size_t kTimeBytes = sizeof(int64_t);

    // Appends a copy of the packet, or an empty entry when the copy cannot be
    // allocated (a negative length included); never throws. Inline, as is
    // ReleaseOldest: capture calls both for every packet into a full store.
    // ticks: when the packet came, as platform::CaptureClock::Ticks() gives it.
    void Append(const void* data, int32_t length, int64_t ticks) {
        if (count_ == capacity_) MakeRoom();
        PacketRecord& record = slots_[Position(count_)];
        uint8_t* copy = length > 0 ? NewCopy(static_cast<size_t>(length)) : nullptr;
        record.Data = copy;
        record.Size = copy ? length : 0;
        if (copy) {
            std::memcpy(copy, data, static_cast<size_t>(length));
            std::memcpy(copy + length, &ticks, kTimeBytes);
        }
        ++count_;
        // Ahead of need, so that a ring that cannot grow now still has the
        // slot the next entry needs.
        if (count_ == capacity_) TryGrow();
    }
    void ReleaseOldest() {
        if (count_ == 0) return;
        if (count_ >= kFarFrom) Prefetch(slots_[Position(kAhead)]);
        Release(slots_[head_]);
        head_ = Position(1);
        --count_;
        ++firstSeq_;
    }
    void ReleaseNewest();
    // Releases every entry; a grown ring goes back to its first size.
    void ReleaseAll();

    // The allocator for every allocation after this call; null, the
    // store's own. What is held already is released as before.
    void SetAllocator(ZeroedAllocator allocator) { allocator_ = allocator; }

private:
    // Ring position of the entry at index (0 the oldest).
    size_t Position(size_t index) const {
        const size_t position = head_ + index;
        return position < capacity_ ? position : position - capacity_;
    }
    // Not calloc: glibc's calloc bypasses its thread cache, so every capture
    // into a full store would take the arena's slow path instead of getting
    // back the block the eviction has just freed.
    void* Zeroed(size_t n) const {
        if (allocator_) return allocator_(n);
        void* bytes = ::operator new(n, std::nothrow);
        if (bytes) std::memset(bytes, 0, n);
        return bytes;
    }
    // The block for a copy of n bytes and the time after them, its n bytes
    // zero-filled; the store's own leaves the time's bytes as they come, as
    // they are written at once.
    uint8_t* NewCopy(size_t n) const {
        if (allocator_) return static_cast<uint8_t*>(allocator_(n + kTimeBytes));
        void* bytes = ::operator new(n + kTimeBytes, std::nothrow);
        if (bytes) std::memset(bytes, 0, n);
        return static_cast<uint8_t*>(bytes);
    }
    // A big store's oldest blocks left the cache long ago, and the eviction
    // frees them in order: the one freed kAhead evictions from now is
    // fetched while this one is freed, the allocator's header before its
    // bytes and the first lines, which a copy of the same size takes back
    // and writes. From kFarFrom records on (some 17 MB of 256-byte packets,
    // more than a processor's last cache); in a smaller store the blocks
    // are still cached and the fetch costs more than it saves.
    static constexpr size_t kAhead = 16;
    static constexpr size_t kFarFrom = size_t{1} << 16;
    static void Prefetch(const PacketRecord& record) {
        const uint8_t* data = record.Data;
        if (!data) return;
        __builtin_prefetch(data - 16, 1);
        const int64_t end = static_cast<int64_t>(record.Size) + static_cast<int64_t>(kTimeBytes);
        for (int64_t at = 48; at < end && at < 320; at += 64) __builtin_prefetch(data + at, 1);
    }
    // The slot is left as it is: it is outside the entries from now on.
    static void Release(const PacketRecord& record) { ::operator delete(record.Data); }
    // A ring of n slots, all zero (an empty entry), or null.
    PacketRecord* NewRing(size_t n) const {
        return static_cast<PacketRecord*>(Zeroed(n * sizeof(PacketRecord)));
    }
    // Doubles the ring; false, with the ring as it was, when that fails.
    bool TryGrow();
    // A full ring that cannot grow gives up its oldest entry, so that the
    // newest packet still leaves its entry.
    void MakeRoom();

    ZeroedAllocator allocator_ = nullptr;
    // An empty entry has Data null and Size 0.
    PacketRecord* slots_ = nullptr;
    size_t capacity_ = 0;  // slots in the ring, never 0
    size_t head_ = 0;      // ring position of the oldest entry
    size_t count_ = 0;     // entries in use
    int64_t firstSeq_ = 0;
    platform::CaptureClock clock_;
};
