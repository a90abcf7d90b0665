// Init and Uninit a thousand times in one process, each time with the window
// shown and packets captured and displayed: no growth of the heap or of the
// open file descriptors, and every unpacker goes back to the pool.
#include <QTest>
#include <QThreadPool>
#include <cstdio>
#include <string>

#include "host/feeds/DemoTraffic.h"
#include "reliability/ProcessUsage.h"
#include "reliability/ReferenceHost.h"

namespace {

constexpr int kCycles = 1000;
constexpr int kWarmUp = 20;
constexpr int kPacketsPerCycle = 5;
// Measured: some 20 KB over the thousand cycles, Qt's caches settling. A
// window with its grid is well over 100 KB; a lost unpacker some hundreds
// of bytes.
constexpr long kSlack = 64L * 1024;

class InitCycleTest : public ReferenceHostTest {
protected:
    // Qt paints with threads of its global pool, started as it likes, each
    // holding a descriptor. Two that never expire keep that count still, so
    // only what the module opens can move it.
    void SetUp() override {
        ReferenceHostTest::SetUp();
        QThreadPool& pool = *QThreadPool::globalInstance();
        threads_ = pool.maxThreadCount();
        expiry_ = pool.expiryTimeout();
        pool.setMaxThreadCount(2);
        pool.setExpiryTimeout(-1);
    }
    void TearDown() override {
        QThreadPool::globalInstance()->setMaxThreadCount(threads_);
        QThreadPool::globalInstance()->setExpiryTimeout(expiry_);
        ReferenceHostTest::TearDown();
    }

    // One bound life of the module; empty, or the first thing that went wrong.
    std::string Cycle() {
        if (!module::Init(nullptr, &services.registry, world)) return "Init answered false";
        module::SetLogNum(true, 3);
        if (!module::ShowCommForm(world)) return "the window is not shown";
        if (!services.channel.HasCallback() || services.pool.Live() != 3) return "not bound to the host";
        const uint64_t before = services.channel.Delivered();
        for (int i = 0; i < kPacketsPerCycle; ++i) services.channel.Submit(traffic.Next());
        if (!RunUntil([&] { return services.channel.Pending() == 0; })) return "the channel stalled";
        if (services.channel.Delivered() != before + kPacketsPerCycle) return "packets were not delivered";
        module::Uninit();
        if (module::frmComminfo || services.channel.HasCallback() || services.pool.Live() != 0)
            return "Uninit left something bound";
        return {};
    }

    host::DemoTraffic traffic{7};

private:
    int threads_ = 0;
    int expiry_ = 0;
};

TEST_F(InitCycleTest, AThousandInitsAndUninitsKeepMemoryAndDescriptors) {
    for (int i = 0; i < kWarmUp; ++i) ASSERT_EQ(Cycle(), "") << "warm-up cycle " << i;
    reliability::SettleEvents();
    const std::vector<std::string> fds = reliability::OpenFileDescriptors();
    const long heap = long(reliability::LiveHeapBytes());

    for (int i = 0; i < kCycles; ++i) ASSERT_EQ(Cycle(), "") << "cycle " << i;
    reliability::SettleEvents();

    const long growth = long(reliability::LiveHeapBytes()) - heap;
    std::printf("init cycles: %d, heap %ld -> %+ld bytes, %zu descriptors\n", kCycles, heap, growth,
                fds.size());
    EXPECT_EQ(reliability::OpenFileDescriptors(), fds);
    EXPECT_LT(growth, kSlack);
    EXPECT_TRUE(world.messages.empty());
}

}  // namespace
