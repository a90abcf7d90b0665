// A million random packets through the reference host's channel and the real
// unpackers into a visible window with auto-roll on: the store ends holding
// exactly its capacity, the newest packets byte for byte, and a clear gives
// back the memory.
//
// Every capture runs the whole display (unpack, labels, grid). Qt draws the
// pixels for the first kPainted captures only: a full synchronous repaint
// takes over a millisecond, so a million would take some twenty minutes.
// With Qt's updates suspended the window stays visible and the module's
// capture and display code runs the same; only the drawing of pixels, and
// the cell-drawing handler with it, is left out.
#include <QElapsedTimer>
#include <QTest>
#include <cstdio>
#include <deque>
#include <functional>
#include <string_view>

#include "cominfo/TCommFilter.h"
#include "reliability/ProcessUsage.h"
#include "reliability/RandomPackets.h"
#include "reliability/ReferenceHost.h"

namespace {

constexpr int32_t kCapacity = 1000;
#if defined(__SANITIZE_ADDRESS__)
// The sanitizers' bookkeeping of every allocation makes a capture about three
// times slower (a million took nine minutes): the same stream, shorter.
constexpr uint64_t kPackets = 200000;
constexpr uint64_t kPainted = 10000;
constexpr uint64_t kWarmUp = 5000;
#else
constexpr uint64_t kPackets = 1000000;
constexpr uint64_t kPainted = 20000;
constexpr uint64_t kWarmUp = 10000;
#endif
// The channel hands packets over in batches; this many are queued at a time.
constexpr uint64_t kBurst = 1000;
// The allocator may keep some freed memory cached; a leak of even a few
// bytes per packet would be far above this after a million.
constexpr long kSlack = 1L << 20;

struct Digest {
    size_t size = 0;
    size_t hash = 0;
    bool operator==(const Digest&) const = default;
};

Digest DigestOf(const uint8_t* data, size_t size) {
    return {size, std::hash<std::string_view>()(std::string_view(reinterpret_cast<const char*>(data), size))};
}

class LoadTest : public ReferenceHostTest {
protected:
    TfrmComminfo& Bind() {
        EXPECT_TRUE(module::Init(nullptr, &services.registry, world));
        module::SetLogNum(true, kCapacity);
        EXPECT_TRUE(module::ShowCommForm(world));
        TfrmComminfo& form = Form();
        window = &form;
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form)) << "the window was not exposed in 5 s";
        EXPECT_TRUE(support::Control<QCheckBox>(form, "atutoroll").isChecked());
        return form;
    }

    // Delivers n packets and keeps the digests of the last kCapacity that
    // capture must have stored (the filter's function numbers are not).
    void Run(uint64_t n) {
        for (uint64_t i = 0; i < n; ++i) {
            const std::vector<uint8_t>& p = packets.Next();
            services.channel.Submit(p);
            if (!Filtered(p)) {
                expected.push_back(DigestOf(p.data(), p.size()));
                if (expected.size() > size_t(kCapacity)) expected.pop_front();
            }
            if (services.channel.Pending() >= kBurst || i + 1 == n) Drain();
        }
    }

    void Drain() {
        ASSERT_TRUE(RunUntil([&] { return services.channel.Pending() == 0; })) << "the channel stalled";
    }

    bool Filtered(const std::vector<uint8_t>& p) {
        const auto decoded = codec::DecodePacket(p.data(), p.size());
        const int32_t fn = decoded ? decoded->header.functionNo : 0;
        return window->Filter()->Matches(std::to_string(fn));
    }

    void Clear() {
        support::Control<QPushButton>(*window, "clearbtn").click();
        expected.clear();
        reliability::SettleEvents();
    }

    reliability::RandomPackets packets{20240611};
    std::deque<Digest> expected;
    // Found once by name: the filter is asked for every packet.
    const TfrmComminfo* window = nullptr;
};

TEST_F(LoadTest, RandomPacketsKeepExactlyTheCapacityAndNoMemory) {
    TfrmComminfo& form = Bind();
    ASSERT_NE(form.Filter(), nullptr);
    Run(kWarmUp);
    Clear();
    const long before = long(reliability::LiveHeapBytes());
    const uint64_t delivered = services.channel.Delivered();

    QElapsedTimer clock;
    clock.start();
    Run(kPainted);
    const double painted = double(clock.restart()) / 1000.0;
    form.setUpdatesEnabled(false);
    Run(kPackets - kPainted);
    form.setUpdatesEnabled(true);
    const double unpainted = double(clock.elapsed()) / 1000.0;
    std::printf("load: %llu packets painted in %.1f s, %llu more in %.1f s\n", (unsigned long long)kPainted,
                painted, (unsigned long long)(kPackets - kPainted), unpainted);
    ASSERT_EQ(services.channel.Delivered() - delivered, kPackets);
    ASSERT_TRUE(form.isVisible());

    ASSERT_EQ(form.Records().Count(), kCapacity);
    ASSERT_EQ(expected.size(), size_t(kCapacity));
    size_t stored = 0;
    for (int32_t i = 0; i < kCapacity; ++i) {
        const PacketRecord* r = form.Records().At(i);
        ASSERT_NE(r, nullptr) << "entry " << i;
        EXPECT_EQ(DigestOf(r->Data, size_t(r->Size)), expected[size_t(i)]) << "entry " << i;
        stored += size_t(r->Size);
    }
    EXPECT_EQ(form.CurIndex(), kCapacity - 1);
    EXPECT_EQ(support::Control<QLabel>(form, "countpos").text().toStdString(), "1000 / 1000");
    // Full, the log holds its records and little besides.
    const long full = long(reliability::LiveHeapBytes());
    EXPECT_LT(full - before, long(stored) + 16 * kSlack);

    Clear();
    const long after = long(reliability::LiveHeapBytes());
    std::printf(
        "load: live heap %ld bytes after warm-up and clear, %ld full (%zu in records), %ld after clear\n",
        before, full, stored, after);
    EXPECT_LT(after - before, kSlack);
    EXPECT_TRUE(world.messages.empty());
}

}  // namespace
