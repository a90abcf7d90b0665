// The "X7Comm" channel: GUI-thread delivery, order, and silence after the
// callback is unregistered, even from inside a delivery.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <thread>
#include <vector>

#include "host/services/CommChannel.h"

namespace {

using host::CommChannel;
using Bytes = CommChannel::Bytes;

// A packet callback is a plain function, so what it sees lives here.
struct Seen {
    std::vector<int> packets;  // the number each carries
    std::vector<int32_t> tags;
    bool offThread = false;
    int depth = 0;
    int maxDepth = 0;
    CommChannel* channel = nullptr;
    size_t unregisterAt = 0;  // unregister from inside the callback at this count
    bool spinLoop = false;    // run the event loop inside the callback
};
Seen seen;

void Record(const void* data, int32_t length, int32_t tag) {
    ++seen.depth;
    seen.maxDepth = std::max(seen.maxDepth, seen.depth);
    if (QThread::currentThread() != QCoreApplication::instance()->thread()) seen.offThread = true;
    const auto* bytes = static_cast<const uint8_t*>(data);
    seen.packets.push_back(length == 2 ? bytes[0] << 8 | bytes[1] : -1);
    seen.tags.push_back(tag);
    if (seen.unregisterAt && seen.packets.size() == seen.unregisterAt)
        seen.channel->SetPacketCallback(nullptr, 0);
    if (seen.spinLoop) QCoreApplication::processEvents();
    --seen.depth;
}

class HostChannel : public ::testing::Test {
protected:
    void SetUp() override {
        seen = Seen();
        seen.channel = &channel;
    }
    void SubmitNumbered(int count) {
        for (int i = 0; i < count; ++i)
            channel.Submit({static_cast<uint8_t>(i >> 8), static_cast<uint8_t>(i & 0xFF)});
    }
    static std::vector<int> Numbers(int count) {
        std::vector<int> out;
        for (int i = 0; i < count; ++i) out.push_back(i);
        return out;
    }
    CommChannel channel;
};

TEST_F(HostChannel, DeliversPacketsFromAnyThreadOnTheGuiThreadInOrder) {
    channel.SetPacketCallback(&Record, 77);
    std::thread producer([this] { SubmitNumbered(200); });
    producer.join();
    EXPECT_TRUE(seen.packets.empty());  // nothing before the event loop runs
    ASSERT_TRUE(QTest::qWaitFor([] { return seen.packets.size() == 200; }, 5000))
        << seen.packets.size() << " of 200 packets delivered in 5 s";
    EXPECT_EQ(seen.packets, Numbers(200));
    EXPECT_FALSE(seen.offThread);
    EXPECT_EQ(seen.tags.front(), 77);
    EXPECT_EQ(channel.Delivered(), 200u);
}

TEST_F(HostChannel, NothingIsDeliveredAfterUnregistering) {
    channel.SetPacketCallback(&Record, 0);
    SubmitNumbered(10);
    channel.SetPacketCallback(nullptr, 0);
    QTest::qWait(50);
    EXPECT_TRUE(seen.packets.empty());
    EXPECT_EQ(channel.Pending(), 0u);
    // What was dropped stays dropped for a later callback.
    channel.SetPacketCallback(&Record, 0);
    QTest::qWait(50);
    EXPECT_TRUE(seen.packets.empty());
}

TEST_F(HostChannel, UnregisteringInsideTheCallbackStopsTheDeliveryAtOnce) {
    seen.unregisterAt = 3;
    channel.SetPacketCallback(&Record, 0);
    SubmitNumbered(10);
    ASSERT_TRUE(QTest::qWaitFor([] { return seen.packets.size() >= 3; }, 5000))
        << seen.packets.size() << " of 3 packets delivered in 5 s";
    QTest::qWait(50);
    EXPECT_EQ(seen.packets, Numbers(3));
    EXPECT_EQ(channel.Pending(), 0u);
}

TEST_F(HostChannel, ACallbackThatRunsTheEventLoopIsNotReentered) {
    seen.spinLoop = true;
    channel.SetPacketCallback(&Record, 0);
    SubmitNumbered(600);  // more than one delivery round
    ASSERT_TRUE(QTest::qWaitFor([] { return seen.packets.size() == 600; }, 5000))
        << seen.packets.size() << " of 600 packets delivered in 5 s";
    EXPECT_EQ(seen.maxDepth, 1);
    EXPECT_EQ(seen.packets, Numbers(600));
}

// Full by packets or by bytes, whichever comes first; a full queue still
// takes what comes, and says when it has come down to half.
TEST_F(HostChannel, AFullQueueKeepsEveryPacketAndSaysWhenThereIsRoom) {
    const struct {
        CommChannel::Limits limits;
        size_t packetSize;
        size_t fullAfter;  // packets
    } cases[] = {
        {{10, 1 << 20}, 2, 10},
        {{1000, 100}, 30, 4},
        {{1000, 100}, 500, 1},  // one packet over the byte limit is still taken
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fullAfter);
        seen = Seen();
        CommChannel bounded;
        bounded.SetLimits(c.limits);
        int roomSignals = 0;
        size_t pendingAtRoom = 0;
        QObject::connect(&bounded, &CommChannel::roomAvailable, [&] {
            ++roomSignals;
            pendingAtRoom = bounded.Pending();
        });
        bounded.SetPacketCallback(&Record, 0);
        size_t submitted = 0;
        while (bounded.HasRoom()) {
            bounded.Submit(Bytes(c.packetSize, uint8_t(submitted++)));
            ASSERT_LE(submitted, c.fullAfter);
        }
        EXPECT_EQ(submitted, c.fullAfter);
        bounded.Submit(Bytes(c.packetSize, 0xFF));  // past full: kept all the same
        EXPECT_EQ(bounded.Pending(), c.fullAfter + 1);
        EXPECT_EQ(bounded.PendingBytes(), (c.fullAfter + 1) * c.packetSize);
        ASSERT_TRUE(QTest::qWaitFor([&] { return bounded.Delivered() == c.fullAfter + 1; }, 5000))
            << bounded.Delivered() << " of " << c.fullAfter + 1 << " packets delivered in 5 s";
        EXPECT_EQ(roomSignals, 1);
        EXPECT_LE(pendingAtRoom, c.limits.packets / 2);
        EXPECT_TRUE(bounded.HasRoom());
        EXPECT_EQ(bounded.PendingBytes(), 0u);
    }
}

TEST_F(HostChannel, PacketsWithoutACallbackAreDropped) {
    SubmitNumbered(5);
    QTest::qWait(50);
    EXPECT_EQ(channel.Pending(), 0u);
    EXPECT_EQ(channel.Delivered(), 0u);
}

}  // namespace
