// Uninit while packets keep coming through the reference host's X7Comm
// channel: from the event loop while a feed runs, from inside a delivery
// batch, and while another thread keeps submitting. Nothing reaches the
// module's callback afterwards, and nothing crashes.
#include <QTest>
#include <atomic>
#include <functional>
#include <thread>

#include "host/feeds/DemoFeed.h"
#include "host/feeds/DemoTraffic.h"
#include "reliability/ReferenceHost.h"

namespace {

constexpr int kCapacity = 50;

class UninitUnderFeedTest : public ReferenceHostTest {
protected:
    void Bind() {
        ASSERT_TRUE(module::Init(nullptr, &services.registry, world));
        module::SetLogNum(true, kCapacity);
        ASSERT_TRUE(module::ShowCommForm(world));
        ASSERT_TRUE(services.channel.HasCallback());
    }

    // After Uninit: the feed goes on, the channel hands nothing over, and
    // once the feed stops nothing is left queued.
    void ExpectNothingReachesTheModule(const std::function<uint64_t()>& sent,
                                       const std::function<void()>& stop) {
        const uint64_t delivered = services.channel.Delivered();
        const uint64_t sentAtUninit = sent();
        EXPECT_FALSE(services.channel.HasCallback());
        EXPECT_TRUE(RunUntil([&] { return sent() >= sentAtUninit + 200; }, 10000)) << "the feed stopped";
        stop();
        QTest::qWait(50);
        EXPECT_EQ(services.channel.Delivered(), delivered);
        EXPECT_EQ(services.channel.Pending(), 0u);
        EXPECT_EQ(services.pool.Live(), 0u);
    }
};

TEST_F(UninitUnderFeedTest, FromTheEventLoopWhileTheDemoFeedRuns) {
    Bind();
    host::DemoFeed feed(11, 5000, std::nullopt,
                        [this](host::Feed::Bytes p) { services.channel.Submit(std::move(p)); });
    feed.Start();
    ASSERT_TRUE(RunUntil([&] { return services.channel.Delivered() >= 300; }))
        << services.channel.Delivered() << " of 300 packets delivered in 20 s";
    ASSERT_GT(Form().Records().Count(), 0);
    module::Uninit();
    ExpectNothingReachesTheModule([&] { return feed.Sent(); }, [&] { feed.SetPaused(true); });
}

// Stands between the module and the channel to call Uninit from inside the
// module's callback, the way a host reacting to a packet would.
class UninitOnPacket final : public IX7Comm {
public:
    UninitOnPacket(host::CommChannel& channel, uint64_t uninitAt) : channel_(channel), uninitAt_(uninitAt) {
        self_ = this;
    }
    ~UninitOnPacket() { self_ = nullptr; }

    void SetPacketCallback(PacketCallback callback, int32_t tag) override {
        module_ = callback;
        channel_.SetPacketCallback(callback ? &Trampoline : nullptr, tag);
    }

    uint64_t seen = 0;
    uint64_t afterUninit = 0;

private:
    static void Trampoline(const void* data, int32_t length, int32_t tag) {
        UninitOnPacket& self = *self_;
        if (!self.module_) {
            ++self.afterUninit;
            return;
        }
        self.module_(data, length, tag);
        if (++self.seen == self.uninitAt_) module::Uninit();
    }

    static inline UninitOnPacket* self_ = nullptr;
    host::CommChannel& channel_;
    uint64_t uninitAt_;
    PacketCallback module_ = nullptr;
};

TEST_F(UninitUnderFeedTest, FromInsideADeliveryBatch) {
    UninitOnPacket proxy(services.channel, 100);
    services.registry.Register(u"X7Comm", &proxy);
    Bind();
    host::DemoTraffic traffic(12);
    // One burst, so the channel hands them over in batches within one turn.
    for (int i = 0; i < 1000; ++i) services.channel.Submit(traffic.Next());
    ASSERT_TRUE(RunUntil([&] { return !module::frmComminfo; })) << "the window was not freed in 20 s";
    EXPECT_EQ(proxy.seen, 100u);
    EXPECT_EQ(services.channel.Delivered(), 100u);
    EXPECT_EQ(services.channel.Pending(), 0u);  // the rest were dropped
    for (int i = 0; i < 100; ++i) services.channel.Submit(traffic.Next());
    QTest::qWait(50);
    EXPECT_EQ(proxy.afterUninit, 0u);
    EXPECT_EQ(services.channel.Delivered(), 100u);
    EXPECT_EQ(services.pool.Live(), 0u);
}

TEST_F(UninitUnderFeedTest, WhileAnotherThreadKeepsSubmitting) {
    Bind();
    std::atomic<uint64_t> submitted{0};
    std::atomic<bool> stop{false};
    std::thread producer([&] {
        host::DemoTraffic traffic(13);
        // Bounded, so the test ends even if the GUI side stalls.
        for (int i = 0; i < 200000 && !stop; ++i) {
            services.channel.Submit(traffic.Next());
            ++submitted;
            if (i % 64 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    const bool captured = RunUntil([&] { return services.channel.Delivered() >= 500; });
    module::Uninit();
    ExpectNothingReachesTheModule([&] { return submitted.load(); },
                                  [&] {
                                      stop = true;
                                      producer.join();
                                  });
    EXPECT_TRUE(captured) << "500 packets were not delivered in 20 s";
}

}  // namespace
