// What the feeds hold at most: a receiver without room holds every feed
// back (the listener by leaving bytes in the socket, so TCP slows the
// sender), caps on connections and on pending bytes close the connection
// that passes them, a shortage of descriptors pauses accepting, and a peer
// that resets at once is still named. Clients are plain blocking sockets,
// so they connect and write without the event loop.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "host/feeds/DemoFeed.h"
#include "host/feeds/ListenFeed.h"
#include "host/feeds/ReplayFeed.h"
#include "logformat/DumpFormat.h"
#include "support/HeapUsage.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Entry i of a stream: its number in the first four bytes.
Bytes Numbered(uint32_t i, size_t size) {
    // At least four bytes, so the number fits whatever size is asked for. The rest is filler that
    // varies with i: entry 300 starts with 0, 0, 1, 44 and goes on with 60, which is 3900 modulo
    // 256.
    Bytes p(std::max<size_t>(size, 4), static_cast<uint8_t>(i * 13));
    p[0] = uint8_t(i >> 24), p[1] = uint8_t(i >> 16), p[2] = uint8_t(i >> 8), p[3] = uint8_t(i);
    return p;
}

uint32_t NumberOf(const Bytes& p) {
    // A packet too short to hold a number gives UINT32_MAX, far above any count these tests reach,
    // so the sink marks it as out of order.
    return p.size() < 4 ? UINT32_MAX
                        : uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

Bytes Entry(const Bytes& packet) {
    Bytes out;
    logformat::AppendEntry(out, packet.data(), static_cast<uint32_t>(packet.size()));
    return out;
}

// Runs the event loop for ms, sleeping while nothing happens.
void RunFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until done() or ms have passed; answers done(). Unlike
// QTest::qWaitFor it never sleeps while events wait.
template <class Done>
bool WaitFor(Done&& done, int ms = 5000) {
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(2);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    // The loop is the timer's context object, so a deadline still pending when the loop goes out
    // of scope is dropped and cannot call quit() on a dead object.
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    poll.start();
    // done() is asked before the loop starts, so a condition already met costs no wait, and once
    // more at the end, so one met just as the time ran out still counts. It runs many times and
    // must not change what it tests.
    if (!done()) loop.exec();
    return done();
}

// CPU time of the calling thread, in milliseconds.
double ThreadCpuMs() {
    rusage usage{};
    // RUSAGE_THREAD counts the calling thread alone, user and system time together, so work in
    // sender threads does not show up in the figure.
    getrusage(RUSAGE_THREAD, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// A blocking loopback client.
class Client {
public:
    explicit Client(uint16_t port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // connect() returns once the kernel has finished the handshake and queued the connection,
        // so a client is connected before the feed has accepted it or even run.
        connected_ = ::connect(fd_, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0;
        // The system picks the client's port. Reading it back lets a test find this client in the
        // feed's reports through Peer().
        sockaddr_in self{};
        socklen_t length = sizeof self;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&self), &length);
        port_ = ntohs(self.sin_port);
    }
    ~Client() { Close(); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    bool Connected() const { return connected_; }
    // Every byte, or false.
    bool Send(const Bytes& bytes, std::atomic<size_t>* progress = nullptr) {
        // send() may take only part of what it is given, so the loop goes on from the count it
        // returned. Pieces of at most 65536 bytes let progress move while a later piece blocks.
        // MSG_NOSIGNAL turns a connection closed by the feed into a false result instead of a
        // SIGPIPE that ends the test process.
        for (size_t at = 0; at < bytes.size();) {
            const ssize_t n =
                ::send(fd_, bytes.data() + at, std::min<size_t>(bytes.size() - at, 65536), MSG_NOSIGNAL);
            if (n <= 0) return false;
            at += size_t(n);
            if (progress) *progress += size_t(n);
        }
        return true;
    }
    void EndSending() { ::shutdown(fd_, SHUT_WR); }
    // The other side closed: a read sees the end or a reset.
    bool ClosedByPeer() const {
        char byte;
        // MSG_DONTWAIT keeps this check from blocking on the otherwise blocking socket. Zero is an
        // orderly end; EAGAIN only means that nothing has arrived and the connection is still
        // open.
        const ssize_t n = ::recv(fd_, &byte, 1, MSG_DONTWAIT);
        return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    }
    // Closes with a reset instead of an orderly end.
    void Reset() {
        // Lingering switched on with a time of zero makes close() drop unsent data and send a
        // reset.
        const linger abort{1, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        Close();
    }
    void Close() {
        if (fd_ >= 0) ::close(fd_);
        // Marks the socket as closed, so the destructor after Reset() does not close a descriptor
        // number that something else has taken since.
        fd_ = -1;
    }
    std::string Peer() const { return "127.0.0.1:" + std::to_string(port_); }

private:
    int fd_ = -1;
    uint16_t port_ = 0;
    bool connected_ = false;
};

class ListenLimits : public ::testing::Test {
protected:
    // Each test starts with a listening feed under the default limits. A test that needs others
    // calls Make() again before it connects anyone, because the counters below are not cleared.
    void SetUp() override { Make({}); }
    void Make(host::ListenFeed::Limits limits) {
        // Port 0 lets the system choose a free one, which the clients read from feed->Port(). The
        // sink expects entry n as delivery n, counted from 0, so a lost, repeated or swapped entry
        // sets outOfOrder.
        feed = std::make_unique<host::ListenFeed>(QHostAddress(QHostAddress::LocalHost), 0, [this](Bytes p) {
            if (NumberOf(p) != delivered) outOfOrder = true;
            ++delivered;
            sizes.push_back(p.size());
        });
        feed->SetLimits(limits);
        feed->SetReporter([this](const std::string& m) { reports.push_back(m); });
        std::string error;
        ASSERT_TRUE(feed->Listen(error)) << error;
        feed->Start();
    }
    std::unique_ptr<Client> Connect() {
        auto client = std::make_unique<Client>(feed->Port());
        EXPECT_TRUE(client->Connected());
        return client;
    }
    bool Reported(const std::string& peer, const std::string& what) const {
        for (const std::string& r : reports)
            if (r.find(peer + ":") != std::string::npos && r.find(what) != std::string::npos) return true;
        return false;
    }

    std::unique_ptr<host::ListenFeed> feed;
    uint32_t delivered = 0;
    bool outOfOrder = false;
    std::vector<size_t> sizes;
    std::vector<std::string> reports;
};

TEST_F(ListenLimits, WithoutRoomTheSenderWaitsAndNothingIsLost) {
    bool room = false;
    feed->SetRoom([&] { return room; });
    constexpr uint32_t kEntries = 40000;  // about 40 MiB
    Bytes stream;
    for (uint32_t i = 0; i < kEntries; ++i) {
        const Bytes e = Entry(Numbered(i, 1024));
        stream.insert(stream.end(), e.begin(), e.end());
    }
    Client client(feed->Port());
    ASSERT_TRUE(client.Connected());
    std::atomic<size_t> written{0};
    std::atomic<bool> done{false};
    std::thread sender([&] {
        client.Send(stream, &written);
        client.EndSending();
        done = true;
    });

    RunFor(1000);
    const size_t writtenWhileHeld = written;
    const bool doneWhileHeld = done;
    EXPECT_EQ(delivered, 0u);
    EXPECT_LE(feed->PendingBytes(), host::ListenFeed::kReadBuffer);

    room = true;
    feed->RoomAgain();
    const bool finished = WaitFor([&] { return feed->Finished(); }, 20000);
    sender.join();
    ASSERT_TRUE(finished) << "the feed did not finish in 20 s once it had room again";
    // Only the system's socket buffers took bytes while the feed held back.
    EXPECT_FALSE(doneWhileHeld);
    EXPECT_LT(writtenWhileHeld, size_t{24} << 20);
    EXPECT_EQ(delivered, kEntries);
    EXPECT_FALSE(outOfOrder);
    EXPECT_TRUE(reports.empty()) << reports.front();
}

// Each feed stops at the first packet without room and goes on from there.
TEST(FeedRoom, ReplayAndDemoWaitForRoomAndLoseNothing) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("log.dat").toStdString();
    {
        Bytes file;
        for (uint32_t i = 0; i < 300; ++i) {
            const Bytes e = Entry(Numbered(i, 40));
            file.insert(file.end(), e.begin(), e.end());
        }
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fwrite(file.data(), 1, file.size(), f), file.size());
        ASSERT_EQ(std::fclose(f), 0);
    }
    struct Run {
        const char* name;
        std::function<std::unique_ptr<host::Feed>(host::Feed::Sink)> make;
    };
    const Run runs[] = {
        {"replay",
         [&](host::Feed::Sink sink) {
             auto replay = std::make_unique<host::ReplayFeed>(path, std::move(sink));
             std::string error;
             EXPECT_TRUE(replay->Open(error)) << error;
             return std::unique_ptr<host::Feed>(std::move(replay));
         }},
        {"demo",
         [](host::Feed::Sink sink) {
             return std::make_unique<host::DemoFeed>(7, host::DemoFeed::kMaxRate, 300, std::move(sink));
         }},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.name);
        size_t got = 0;
        size_t room = 10;
        auto feed = run.make([&](Bytes) { ++got; });
        feed->SetRoom([&] { return got < room; });
        feed->Start();
        RunFor(200);
        EXPECT_EQ(got, 10u);
        EXPECT_FALSE(feed->Finished());
        room = SIZE_MAX;
        feed->RoomAgain();
        ASSERT_TRUE(WaitFor([&] { return feed->Finished(); })) << "the feed did not finish in 5 s";
        EXPECT_EQ(got, 300u);
    }
}

TEST_F(ListenLimits, AConnectionPastTheMostAllowedIsClosedAndNamed) {
    Make({3, size_t{1} << 20});
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < 5; ++i) clients.push_back(Connect());
    ASSERT_TRUE(WaitFor([&] { return reports.size() == 2; }))
        << reports.size() << " of 2 refusals reported in 5 s";
    EXPECT_EQ(feed->OpenConnections(), 3u);
    for (size_t i = 3; i < 5; ++i) {
        EXPECT_TRUE(
            Reported(clients[i]->Peer(), "3 connections are open, the most allowed (--max-connections)"))
            << reports.front();
        EXPECT_TRUE(WaitFor([&] { return clients[i]->ClosedByPeer(); }))
            << "client " << i << " was not closed in 5 s";
    }
    // The open ones work, and a place that comes free is taken again.
    ASSERT_TRUE(clients[0]->Send(Entry(Numbered(0, 10))));
    clients[0]->EndSending();
    ASSERT_TRUE(WaitFor([&] { return feed->OpenConnections() == 2; }))
        << feed->OpenConnections() << " of 2 connections open in 5 s";
    EXPECT_EQ(delivered, 1u);
    auto late = Connect();
    ASSERT_TRUE(WaitFor([&] { return feed->OpenConnections() == 3; }))
        << feed->OpenConnections() << " of 3 connections open in 5 s";
    EXPECT_EQ(reports.size(), 2u);
}

TEST_F(ListenLimits, PendingBytesPastTheLimitCloseTheConnectionThatWouldPassIt) {
    constexpr size_t kLimit = 1 << 20;
    constexpr uint32_t kBig = 900000;
    Make({10, kLimit});
    const Bytes whole = Entry(Numbered(0, kBig));
    const Bytes head(whole.begin(), whole.begin() + 800005);
    const Bytes tail(whole.begin() + 800005, whole.end());

    auto holder = Connect();
    ASSERT_TRUE(holder->Send(head));
    ASSERT_TRUE(WaitFor([&] { return feed->PendingBytes() == head.size(); }))
        << feed->PendingBytes() << " of " << head.size() << " bytes pending in 5 s";
    auto greedy = Connect();
    ASSERT_TRUE(greedy->Send(Bytes(whole.begin(), whole.begin() + 300005)));
    ASSERT_TRUE(WaitFor([&] { return !reports.empty(); })) << "no refusal reported in 5 s";
    EXPECT_TRUE(Reported(greedy->Peer(),
                         "more than 1048576 bytes would be pending across connections (--max-pending)"))
        << reports.front();
    EXPECT_TRUE(WaitFor([&] { return greedy->ClosedByPeer(); })) << "the greedy client was not closed in 5 s";
    EXPECT_EQ(feed->PendingBytes(), head.size());

    // The holder's entry completes, and once it is handed over another fits.
    ASSERT_TRUE(holder->Send(tail));
    ASSERT_TRUE(WaitFor([&] { return delivered == 1; })) << delivered << " of 1 entries delivered in 5 s";
    EXPECT_EQ(feed->PendingBytes(), 0u);
    auto next = Connect();
    ASSERT_TRUE(next->Send(Entry(Numbered(1, kBig))));
    ASSERT_TRUE(WaitFor([&] { return delivered == 2; })) << delivered << " of 2 entries delivered in 5 s";
    EXPECT_EQ(sizes, (std::vector<size_t>{kBig, kBig}));
    EXPECT_EQ(reports.size(), 1u);
}

// The limit is judged after the complete entries are handed over, so an
// entry of exactly the limit is taken whatever comes with it in one read,
// and one byte more is not.
TEST_F(ListenLimits, AnEntryOfExactlyTheLimitIsTakenAndOneByteMoreIsNot) {
    constexpr size_t kLimit = 1 << 20;
    Make({10, kLimit});
    auto over = Connect();
    std::thread overSender([&] { over->Send(Entry(Bytes(kLimit - logformat::kEntryHeaderSize + 1, 0))); });
    const bool refused = WaitFor([&] { return !reports.empty(); });
    overSender.join();
    ASSERT_TRUE(refused) << "the entry one byte over the limit was not refused";
    EXPECT_TRUE(Reported(over->Peer(), "(--max-pending)")) << reports.front();
    EXPECT_TRUE(WaitFor([&] { return over->ClosedByPeer(); }))
        << "the client over the limit was not closed in 5 s";
    EXPECT_EQ(feed->PendingBytes(), 0u);

    // A small entry on each side of it, sent as one stream.
    const size_t exact = kLimit - logformat::kEntryHeaderSize;
    Bytes stream;
    for (const Bytes& e : {Entry(Numbered(0, 10)), Entry(Numbered(1, exact)), Entry(Numbered(2, 10))})
        stream.insert(stream.end(), e.begin(), e.end());
    auto client = Connect();
    std::thread sender([&] {
        client->Send(stream);
        client->EndSending();
    });
    const bool all = WaitFor([&] { return feed->Finished() && delivered == 3; }, 20000);
    sender.join();
    EXPECT_TRUE(all) << delivered << " delivered";
    EXPECT_EQ(sizes, (std::vector<size_t>{10, exact, 10}));
    EXPECT_EQ(reports.size(), 1u) << reports.back();
}

TEST_F(ListenLimits, AConnectionThatSentALargeEntryGivesItsMemoryBack) {
    const Bytes big = Entry(Numbered(0, size_t{64} << 20));
    auto client = Connect();
    std::thread sender([&] { client->Send(big); });
    const bool bigDelivered = WaitFor([&] { return delivered == 1; }, 20000);
    sender.join();
    ASSERT_TRUE(bigDelivered) << "the 64 MiB entry was not delivered in 20 s";
    const size_t heapWithBig = support::LiveHeapBytes();
    // The next bytes on the same, still open, connection.
    ASSERT_TRUE(client->Send(Entry(Numbered(1, 100))));
    ASSERT_TRUE(WaitFor([&] { return delivered == 2; })) << delivered << " of 2 entries delivered in 5 s";
    const size_t heapAfter = support::LiveHeapBytes();
    EXPECT_LT(heapAfter + (size_t{48} << 20), heapWithBig) << heapWithBig << " then " << heapAfter;
    EXPECT_EQ(feed->OpenConnections(), 1u);
}

// All of them connect, send half a header and reset before the feed has
// looked at any.
TEST_F(ListenLimits, APeerThatResetsAtOnceIsStillNamed) {
    constexpr int kClients = 20;
    std::set<std::string> peers;
    for (int i = 0; i < kClients; ++i) {
        Client client(feed->Port());
        ASSERT_TRUE(client.Connected());
        ASSERT_TRUE(client.Send({0x04, 0x00}));
        peers.insert(client.Peer());
        client.Reset();
    }
    // The event loop runs here for the first time, when every client has already reset.
    ASSERT_TRUE(WaitFor([&] { return feed->Finished() && reports.size() == kClients; }))
        << reports.size() << " reports";
    std::set<std::string> named;
    for (const std::string& r : reports) {
        EXPECT_EQ(r.find(":0 "), std::string::npos) << r;
        const size_t at = r.find("127.0.0.1:");
        // Takes the text from the address up to the next space. Comparing whole sets then shows
        // both that no client is missing and that no other peer is named.
        if (at != std::string::npos) named.insert(r.substr(at, r.find(' ', at) - at));
    }
    EXPECT_EQ(named, peers);
}

// The process's descriptors all taken, for one test: the soft limit lowered
// to just above those in use, the rest filled; undone at the end.
class DescriptorShortage {
public:
    DescriptorShortage() {
        getrlimit(RLIMIT_NOFILE, &saved_);
        int highest = 0;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
            highest = std::max(highest, std::stoi(entry.path().filename().string()));
        rlimit lowered = saved_;
        // The limit bounds descriptor numbers, not how many are open, so it is set from the
        // highest one in use. Staying close to it keeps the fillers few, and min() never raises
        // the limit the process had.
        lowered.rlim_cur = std::min<rlim_t>(saved_.rlim_cur, rlim_t(highest) + 64);
        setrlimit(RLIMIT_NOFILE, &lowered);
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) fillers_.push_back(fd);
        // errno still belongs to the open() that ended the loop. EMFILE means the process limit
        // was hit; another error would mean that the shortage was not reached.
        exhausted_ = errno == EMFILE;
    }
    ~DescriptorShortage() { End(); }
    bool Exhausted() const { return exhausted_; }
    // May run twice, by hand and from the destructor: the second time there are no fillers left
    // and the same limit is set again.
    void End() {
        for (int fd : fillers_) ::close(fd);
        fillers_.clear();
        setrlimit(RLIMIT_NOFILE, &saved_);
    }

private:
    rlimit saved_{};
    std::vector<int> fillers_;
    bool exhausted_ = false;
};

TEST_F(ListenLimits, OutOfDescriptorsTheListenerWaitsWithoutSpinningAndRecovers) {
    constexpr int kClients = 5;
    std::vector<std::unique_ptr<Client>> clients;
    // The clients come before the shortage because each needs a descriptor of its own. They wait
    // in the kernel's queue, not yet accepted, as the event loop has not run.
    for (uint32_t i = 0; i < kClients; ++i) {
        clients.push_back(Connect());
        ASSERT_TRUE(clients.back()->Send(Entry(Numbered(i, 100))));
        clients.back()->EndSending();
    }
    DescriptorShortage shortage;
    const double cpuBefore = ThreadCpuMs();
    RunFor(1000);
    const double cpuMs = ThreadCpuMs() - cpuBefore;
    const size_t openWhileShort = feed->OpenConnections();
    const std::vector<std::string> reportsWhileShort = reports;
    const bool exhausted = shortage.Exhausted();
    // Ended before the checks, so a failing ASSERT does not leave the process short and the feed
    // can accept again below.
    shortage.End();

    ASSERT_TRUE(exhausted);
    // Connections left waiting keep the listening socket readable. A feed that kept watching it
    // would be woken without pause and use most of the 1000 ms.
    EXPECT_LT(cpuMs, 150.0) << "the loop spun";
    EXPECT_EQ(openWhileShort, 0u);
    // One report for the whole shortage, though five connections were waiting.
    ASSERT_EQ(reportsWhileShort.size(), 1u);
    EXPECT_NE(reportsWhileShort[0].find("cannot accept connections: Too many open files"), std::string::npos)
        << reportsWhileShort[0];
    ASSERT_TRUE(WaitFor([&] { return feed->Finished() && sizes.size() == kClients; }))
        << sizes.size() << " delivered";
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1], "listen feed: accepting connections again");
}

}  // namespace
