#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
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
    store.Append(packet, sizeof packet);
}

// The ring wraps, grows while wrapped and shrinks at both ends; a deque of
// the same operations says what it must hold after each one.
TEST(RecordStore, KeepsOrderThroughWrapsGrowthAndTrims) {
    RecordStore store;
    std::deque<int> model;
    std::mt19937 random(17);
    for (int step = 0; step < 20000; ++step) {
        const int op = static_cast<int>(random() % 100);
        if (op < 55) {
            const auto tag = static_cast<uint8_t>(step);
            AppendByte(store, tag);
            model.push_back(tag);
        } else if (op < 85) {
            store.ReleaseOldest();
            if (!model.empty()) model.pop_front();
        } else if (op < 99) {
            store.ReleaseNewest();
            if (!model.empty()) model.pop_back();
        } else {
            store.ReleaseAll();
            model.clear();
        }
        ASSERT_EQ(Contents(store), std::vector<int>(model.begin(), model.end())) << "after step " << step;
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

TEST(RecordStore, EmptyEntriesHoldTheirPlace) {
    RecordStore store;
    AppendByte(store, 1);
    store.SetAllocator([](size_t) -> void* { return nullptr; });
    AppendByte(store, 2);
    store.SetAllocator(nullptr);
    store.Append(nullptr, -4);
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
