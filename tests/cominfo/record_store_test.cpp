#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <random>
#include <thread>
#include <vector>

#include "cominfo/RecordStore.h"

namespace {

// The first byte of each entry, oldest first; -1 for an empty entry.
std::vector<int> Contents(const RecordStore& store) {
    std::vector<int> out;
    for (int32_t i = 0; i < store.Count(); ++i) {
        const PacketRecord* r = store.At(i);
        out.push_back(r ? r->Data[0] : -1);
    }
    return out;
}

void AppendByte(RecordStore& store, uint8_t tag) {
    const uint8_t packet[3] = {tag, 0xAB, 0xCD};
    store.Append(packet, sizeof packet, platform::CaptureClock::Ticks());
}

// The ring wraps, grows while wrapped and shrinks at both ends; a deque of
// the same operations says what it must hold after each one, and which
// sequence number its oldest entry has.
TEST(RecordStore, KeepsOrderThroughWrapsGrowthAndTrims) {
    RecordStore store;
    std::deque<int> model;
    int64_t firstSeq = 0;
    std::mt19937 random(17);
    for (int step = 0; step < 20000; ++step) {
        const int op = static_cast<int>(random() % 100);
        if (op < 55) {
            const auto tag = static_cast<uint8_t>(step);
            AppendByte(store, tag);
            model.push_back(tag);
        } else if (op < 85) {
            store.ReleaseOldest();
            if (!model.empty()) {
                model.pop_front();
                ++firstSeq;
            }
        } else if (op < 99) {
            store.ReleaseNewest();
            if (!model.empty()) model.pop_back();
        } else {
            store.ReleaseAll();
            firstSeq += static_cast<int64_t>(model.size());
            model.clear();
        }
        ASSERT_EQ(Contents(store), std::vector<int>(model.begin(), model.end())) << "after step " << step;
        ASSERT_EQ(store.FirstSeq(), firstSeq) << "after step " << step;
    }
}

TEST(RecordStore, AnswersNullOutsideItsEntries) {
    RecordStore store;
    EXPECT_EQ(store.At(0), nullptr);
    for (uint8_t tag = 0; tag < 40; ++tag) AppendByte(store, tag);
    for (int i = 0; i < 30; ++i) store.ReleaseOldest();
    EXPECT_EQ(store.Count(), 10);
    EXPECT_EQ(store.At(-1), nullptr);
    EXPECT_EQ(store.At(10), nullptr);
    ASSERT_NE(store.At(9), nullptr);
    EXPECT_EQ(store.At(9)->Data[0], 39);
    EXPECT_EQ(store.At(9)->Size, 3);
}

// Each record keeps the wall-clock time it was appended at, to the
// microsecond, through the ring's growth; an empty entry has none.
TEST(RecordStore, RecordsKeepTheirTimeOfAppend) {
    RecordStore store;
    const int64_t before = platform::CaptureClock::WallNanos() / 1000;
    AppendByte(store, 1);
    store.Append(nullptr, -1, platform::CaptureClock::Ticks());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    for (uint8_t tag = 2; tag < 40; ++tag) AppendByte(store, tag);
    const int64_t after = platform::CaptureClock::WallNanos() / 1000;
    ASSERT_TRUE(store.IsEmptyEntry(1));
    EXPECT_EQ(store.TimeAt(1), 0);
    EXPECT_GE(store.TimeAt(0), before - 1);
    EXPECT_GE(store.TimeAt(2) - store.TimeAt(0), 19000) << "the 20 ms pause lies between entries 0 and 2";
    for (int32_t i = 3; i < store.Count(); ++i)
        EXPECT_LE(store.TimeAt(i - 1), store.TimeAt(i)) << "entry " << i;
    EXPECT_LE(store.TimeAt(store.Count() - 1), after + 1);
    EXPECT_EQ(store.TimeAt(store.Count()), 0);
    store.ReleaseOldest();
    EXPECT_EQ(store.TimeAt(0), 0) << "the empty entry is now the oldest";
}

// The time sits beside the copy's bytes, where each record's length puts
// it: whatever the length, the copy keeps every byte of the packet and the
// time its own. A store past the size where eviction fetches ahead keeps
// both through its evictions.
TEST(RecordStore, TimeAndBytesKeepApartAtEveryLength) {
    RecordStore store;
    const int32_t lengths[] = {1, 7, 8, 9, 255, 256, 4096};
    std::vector<std::vector<uint8_t>> packets;
    for (int32_t length : lengths) {
        packets.emplace_back(static_cast<size_t>(length));
        for (int32_t i = 0; i < length; ++i)
            packets.back()[static_cast<size_t>(i)] = static_cast<uint8_t>(0xA0 + i);
    }
    const int64_t before = platform::CaptureClock::WallNanos() / 1000;
    constexpr int32_t kStored = 70000;
    for (int32_t i = 0; i < kStored + 500; ++i) {
        if (store.Count() == kStored) store.ReleaseOldest();
        const auto& packet = packets[static_cast<size_t>(i) % packets.size()];
        store.Append(packet.data(), static_cast<int32_t>(packet.size()), platform::CaptureClock::Ticks());
    }
    const int64_t after = platform::CaptureClock::WallNanos() / 1000;
    ASSERT_EQ(store.Count(), kStored);
    int64_t previous = before - 1;
    for (int32_t i = 0; i < store.Count(); ++i) {
        const auto& packet = packets[static_cast<size_t>(i + 500) % packets.size()];
        const PacketRecord* record = store.At(i);
        ASSERT_NE(record, nullptr) << "entry " << i;
        ASSERT_EQ(std::vector<uint8_t>(record->Data, record->Data + record->Size), packet) << "entry " << i;
        const int64_t at = store.TimeAt(i);
        ASSERT_GE(at, previous) << "entry " << i;
        previous = at;
    }
    EXPECT_LE(previous, after + 1);
}

TEST(RecordStore, EmptyEntriesHoldTheirPlace) {
    RecordStore store;
    AppendByte(store, 1);
    store.SetAllocator([](size_t) -> void* { return nullptr; });
    AppendByte(store, 2);
    store.SetAllocator(nullptr);
    store.Append(nullptr, -4, 0);
    AppendByte(store, 3);
    EXPECT_EQ(Contents(store), (std::vector<int>{1, -1, -1, 3}));
    store.ReleaseOldest();
    store.ReleaseOldest();
    EXPECT_EQ(Contents(store), (std::vector<int>{-1, 3}));
}

// With every allocation refused, the ring cannot grow: each append still
// leaves its entry at the end, and a full ring gives up its oldest entry
// for it. Once memory is back, the ring grows again.
TEST(RecordStore, RingThatCannotGrowStillKeepsTheNewestEntry) {
    RecordStore store;
    for (uint8_t tag = 1; tag <= 10; ++tag) AppendByte(store, tag);
    store.SetAllocator([](size_t) -> void* { return nullptr; });
    for (int i = 0; i < 10; ++i) {
        const int32_t before = store.Count();
        AppendByte(store, 99);
        ASSERT_GE(store.Count(), before);
        ASSERT_TRUE(store.IsEmptyEntry(store.Count() - 1)) << "append " << i;
    }
    store.SetAllocator(nullptr);
    const std::vector<int> full = Contents(store);
    // The real records left are the newest of them, in order, before the
    // empty entries.
    const auto firstEmpty = std::find(full.begin(), full.end(), -1);
    ASSERT_NE(firstEmpty, full.begin());
    EXPECT_EQ(*(firstEmpty - 1), 10);
    EXPECT_TRUE(std::all_of(firstEmpty, full.end(), [](int tag) { return tag == -1; }));
    AppendByte(store, 7);
    EXPECT_EQ(store.Count(), static_cast<int32_t>(full.size()) + 1);
    EXPECT_EQ(Contents(store).back(), 7);
}

}  // namespace
