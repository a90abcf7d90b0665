// A sender floods the listen feed as fast as loopback carries while the
// module's window is visible with auto-roll on. The window cannot keep up,
// so the channel's queue fills, the feed stops reading and TCP slows the
// sender down: the queue stays within its limits, the heap within the
// bound docs/reliability.md gives, and every packet sent reaches the
// module. COMMLOG_FLOOD_SECONDS sets the flood's length (default 3).
//
// As in the load test, Qt's drawing of pixels is suspended during the
// flood (the window stays visible, the module's capture and display code
// runs the same): a painted capture takes over a millisecond, and the
// packets the system's socket buffers hold when the flood stops would take
// long to paint. Several senders, since each connection is read by at
// most one socket buffer per event-loop turn.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "cominfo/TfrmComminfo.h"
#include "host/feeds/DemoTraffic.h"
#include "host/feeds/ListenFeed.h"
#include "logformat/DumpFormat.h"
#include "reliability/ProcessUsage.h"
#include "reliability/ReferenceHost.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int32_t kCapacity = 100;
constexpr int kSenders = 4;
// Small limits, so the queue drains within a second once the flood stops.
constexpr host::CommChannel::Limits kQueue{2000, size_t{4} << 20};
// What the allocator may keep cached and the window's records may vary by.
constexpr size_t kSlack = size_t{8} << 20;

int FloodSeconds() {
    const char* text = std::getenv("COMMLOG_FLOOD_SECONDS");
    const int seconds = text ? std::atoi(text) : 0;
    return seconds > 0 ? seconds : 3;
}

// Demo traffic as one stream of entries, sent over and over.
Bytes Stream(size_t packets, size_t& count, size_t& largest) {
    host::DemoTraffic traffic(20240611);
    Bytes stream;
    count = packets;
    for (size_t i = 0; i < packets; ++i) {
        const Bytes p = traffic.Next();
        largest = std::max(largest, p.size());
        logformat::AppendEntry(stream, p.data(), static_cast<uint32_t>(p.size()));
    }
    return stream;
}

int ConnectTo(uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // What the sender's own buffer holds when the flood stops is delivered
    // too; kept small so that takes little time.
    const int buffer = 64 * 1024;
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool SendAll(int fd, const Bytes& bytes) {
    for (size_t at = 0; at < bytes.size();) {
        const ssize_t n = ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
        if (n <= 0) return false;
        at += size_t(n);
    }
    return true;
}

class ListenFloodTest : public ReferenceHostTest {};

TEST_F(ListenFloodTest, AFloodWithTheWindowVisibleStaysWithinItsBound) {
    ASSERT_TRUE(module::Init(nullptr, &services.registry, world));
    module::SetLogNum(true, kCapacity);
    ASSERT_TRUE(module::ShowCommForm(world));
    TfrmComminfo& form = Form();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form)) << "the window was not exposed in 5 s";
    ASSERT_TRUE(support::Control<QCheckBox>(form, "atutoroll").isChecked());

    size_t perRound = 0, largest = 0;
    const Bytes stream = Stream(2000, perRound, largest);
    host::CommChannel& channel = services.channel;
    channel.SetLimits(kQueue);
    host::ListenFeed feed(QHostAddress::LocalHost, 0, [&](Bytes p) { channel.Submit(std::move(p)); });
    feed.SetRoom([&] { return channel.HasRoom(); });
    QObject::connect(&channel, &host::CommChannel::roomAvailable, &feed, &host::Feed::RoomAgain);
    std::string error;
    ASSERT_TRUE(feed.Listen(error)) << error;
    feed.Start();

    // One round first, so the store is full and the allocator warm before
    // the heap is measured.
    std::atomic<bool> warmedUp{false};
    std::thread warmUp([&] {
        const int fd = ConnectTo(feed.Port());
        warmedUp = fd >= 0 && SendAll(fd, stream);
        if (fd >= 0) ::close(fd);
    });
    const bool warm = RunUntil([&] { return feed.Finished() && channel.Pending() == 0; }, 60000);
    warmUp.join();
    ASSERT_TRUE(warm && warmedUp) << "the warm-up round was not taken in whole within 60 s";
    ASSERT_EQ(form.Records().Count(), kCapacity);
    reliability::SettleEvents();
    const size_t heapBefore = reliability::LiveHeapBytes();
    const uint64_t deliveredBefore = channel.Delivered();

    const int seconds = FloodSeconds();
    std::atomic<uint64_t> rounds{0};
    std::atomic<int> sendFailed{0};
    std::atomic<int> sendersDone{0};
    std::vector<std::thread> senders;
    for (int i = 0; i < kSenders; ++i)
        senders.emplace_back([&] {
            const int fd = ConnectTo(feed.Port());
            QElapsedTimer clock;
            clock.start();
            while (fd >= 0 && clock.elapsed() < seconds * 1000) {
                if (!SendAll(fd, stream)) break;
                ++rounds;
            }
            if (fd < 0 || clock.elapsed() < seconds * 1000) ++sendFailed;
            if (fd >= 0) ::close(fd);
            ++sendersDone;
        });
    form.setUpdatesEnabled(false);

    size_t maxPending = 0, maxPendingBytes = 0, maxFeedPending = 0, maxHeap = 0;
    QTimer sample;
    QObject::connect(&sample, &QTimer::timeout, [&] {
        maxPending = std::max(maxPending, channel.Pending());
        maxPendingBytes = std::max(maxPendingBytes, channel.PendingBytes());
        maxFeedPending = std::max(maxFeedPending, feed.PendingBytes());
        maxHeap = std::max(maxHeap, reliability::LiveHeapBytes());
    });
    sample.start(20);
    QElapsedTimer flood;
    flood.start();
    const bool drained =
        RunUntil([&] { return sendersDone == kSenders && feed.Finished() && channel.Pending() == 0; },
                 (seconds + 60) * 1000);
    const qint64 elapsedMs = flood.elapsed();
    for (std::thread& sender : senders) sender.join();
    sample.stop();
    form.setUpdatesEnabled(true);

    const uint64_t sent = rounds * perRound;
    const uint64_t delivered = channel.Delivered() - deliveredBefore;
    const size_t growth = maxHeap > heapBefore ? maxHeap - heapBefore : 0;
    const size_t bound = kQueue.bytes + largest + kSenders * 2 * host::ListenFeed::kReadBuffer + kSlack;
    std::printf(
        "flood %d s, %d senders, %zu bytes a packet on average, the largest %zu: %llu packets sent, %llu "
        "delivered in %lld ms (%.0f/s); queue at most %zu packets, "
        "%zu bytes; feed pending at most %zu bytes; heap +%zu bytes at most (bound %zu)\n",
        seconds, kSenders, stream.size() / perRound - logformat::kEntryHeaderSize, largest,
        static_cast<unsigned long long>(sent), static_cast<unsigned long long>(delivered),
        static_cast<long long>(elapsedMs), double(delivered) * 1000 / double(std::max<qint64>(elapsedMs, 1)),
        maxPending, maxPendingBytes, maxFeedPending, growth, bound);
    ASSERT_TRUE(drained) << "the flood was not drained within a minute of its end";
    ASSERT_EQ(sendFailed, 0);
    EXPECT_EQ(delivered, sent);
    EXPECT_EQ(form.Records().Count(), kCapacity);
    EXPECT_TRUE(form.isVisible());
    EXPECT_LE(maxPending, kQueue.packets + 1);
    EXPECT_LE(maxPendingBytes, kQueue.bytes + largest);
    EXPECT_LE(maxFeedPending, kSenders * (host::ListenFeed::kReadBuffer + largest));
    EXPECT_LE(growth, bound);
}

}  // namespace
