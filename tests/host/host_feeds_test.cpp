// The host's feeds: replay of a dump file, the loopback listener with good
// and bad streams, the feed spec, and the demo traffic.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "codec/PacketCodec.h"
#include "host/feeds/DemoFeed.h"
#include "host/feeds/DemoTraffic.h"
#include "host/feeds/FeedSpec.h"
#include "host/feeds/ListenFeed.h"
#include "host/feeds/ReplayFeed.h"
#include "logformat/DumpFormat.h"
#include "logformat/MaskFields.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Fills the bytes with seed + i * 7 modulo 256: seed 1 gives 1, 8, 15 and so on. The pattern
// repeats only after 256 bytes, so a lost or swapped piece shows up in a comparison. Size 0 gives
// an empty packet, whatever the seed.
Bytes Packet(size_t size, uint8_t seed) {
    Bytes p(size);
    for (size_t i = 0; i < size; ++i) p[i] = static_cast<uint8_t>(seed + i * 7);
    return p;
}

// Lays the entries end to end in the dump format. The listener tests send the same bytes over a
// socket, as file and stream share one framing.
Bytes Entries(const std::vector<Bytes>& packets) {
    Bytes out;
    for (const Bytes& p : packets) logformat::AppendEntry(out, p.data(), static_cast<uint32_t>(p.size()));
    return out;
}

// A failed ASSERT leaves only this helper: the test is marked failed but runs on after the call.
// fclose is checked as well, because buffered bytes may be written only then.
void WriteFile(const QString& path, const Bytes& bytes) {
    std::FILE* f = std::fopen(path.toLocal8Bit().constData(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    ASSERT_EQ(std::fclose(f), 0);
}

// What a feed handed over, filled by the callbacks the fixtures install: packets in order of
// delivery, and the reports of trouble.
struct Collected {
    std::vector<Bytes> packets;
    std::vector<std::string> reports;
};

// ---- replay ----

class HostReplayFeed : public ::testing::Test {
protected:
    QString Path() const { return dir.filePath("log.dat"); }
    // Returns a feed that is neither opened nor started, so each test controls both steps. The
    // callbacks point into this fixture, so the feed must not outlive it; the tests hold it in a
    // local.
    std::unique_ptr<host::ReplayFeed> Feed() {
        auto feed = std::make_unique<host::ReplayFeed>(
            Path().toStdString(), [this](Bytes p) { got.packets.push_back(std::move(p)); });
        feed->SetReporter([this](const std::string& m) { got.reports.push_back(m); });
        return feed;
    }
    QTemporaryDir dir;
    Collected got;
};

TEST_F(HostReplayFeed, DeliversExactlyThePacketsOfTheFileInOrder) {
    std::vector<Bytes> packets;
    for (int i = 0; i < 300; ++i)
        packets.push_back(Packet(static_cast<size_t>(i * 37 % 500), static_cast<uint8_t>(i)));
    // Sizes run from 0 to 499 and are all different, since i * 37 % 500 does not repeat within 300
    // steps. This empties an entry in the middle, between packets that have bytes.
    packets[5].clear();  // an empty packet is a packet too
    WriteFile(Path(), Entries(packets));

    auto feed = Feed();
    std::string error;
    ASSERT_TRUE(feed->Open(error)) << error;
    // Runs the event loop for a while, so a feed that began at Open would be caught by the next
    // check.
    QTest::qWait(20);
    EXPECT_TRUE(got.packets.empty());  // nothing before Start
    feed->Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return feed->Finished(); }, 5000)) << "the feed did not finish in 5 s";
    EXPECT_EQ(got.packets, packets);
    EXPECT_FALSE(feed->Failed());
    EXPECT_TRUE(got.reports.empty());
}

TEST_F(HostReplayFeed, ATornFileDeliversTheEntriesBeforeTheTearAndSaysWhere) {
    Bytes bytes = Entries({Packet(10, 1), Packet(20, 2), Packet(30, 3)});
    // An entry has 5 bytes before its packet, so the three take 15, 25 and 35 bytes. Cutting 4 of
    // the 75 leaves the last one short, starting at offset 15 + 25 = 40.
    bytes.resize(bytes.size() - 4);
    WriteFile(Path(), bytes);
    auto feed = Feed();
    std::string error;
    // Open still succeeds on a torn file; the tear comes to light only while the entries are read.
    ASSERT_TRUE(feed->Open(error)) << error;
    feed->Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return feed->Finished(); }, 5000)) << "the feed did not finish in 5 s";
    EXPECT_EQ(got.packets, (std::vector<Bytes>{Packet(10, 1), Packet(20, 2)}));
    // Finished and Failed are separate: a feed that stops at a tear has finished too, so waiting
    // for Finished is enough in both cases.
    ASSERT_TRUE(feed->Failed());
    // Entries are counted from 0, so the third is entry 2.
    EXPECT_NE(feed->Error().find("entry 2 at offset 40"), std::string::npos) << feed->Error();
    EXPECT_EQ(got.reports.size(), 1u);
}

TEST_F(HostReplayFeed, PausingHoldsTheRestBack) {
    // The packets are all alike, as this test checks how many arrive and when, not their order.
    std::vector<Bytes> packets(1000, Packet(8, 9));
    WriteFile(Path(), Entries(packets));
    auto feed = Feed();
    std::string error;
    ASSERT_TRUE(feed->Open(error)) << error;
    // Paused before Start, so Start must not lift the pause.
    feed->SetPaused(true);
    feed->Start();
    QTest::qWait(50);
    EXPECT_TRUE(got.packets.empty());
    feed->SetPaused(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return feed->Finished(); }, 5000)) << "the feed did not finish in 5 s";
    EXPECT_EQ(got.packets.size(), 1000u);
}

TEST_F(HostReplayFeed, AFileThatCannotBeReadIsRefusedAtOpen) {
    std::string error;
    auto missing = Feed();
    EXPECT_FALSE(missing->Open(error));
    EXPECT_NE(error.find(Path().toStdString()), std::string::npos) << error;
    // The path exists but is a directory, so a check for existence alone would not refuse it. No
    // packet callback is needed, as the feed never gets past Open.
    host::ReplayFeed directory(dir.path().toStdString(), nullptr);
    EXPECT_FALSE(directory.Open(error));
}

// ---- listen ----

class HostListenFeed : public ::testing::Test {
protected:
    void SetUp() override {
        // Port 0 lets the system pick a free port, so test runs do not collide; Port() gives the
        // real one after Listen.
        feed = std::make_unique<host::ListenFeed>(QHostAddress(QHostAddress::LocalHost), 0,
                                                  [this](Bytes p) { got.packets.push_back(std::move(p)); });
        feed->SetReporter([this](const std::string& m) { got.reports.push_back(m); });
        std::string error;
        ASSERT_TRUE(feed->Listen(error)) << error;
        ASSERT_NE(feed->Port(), 0);
        feed->Start();
    }
    // The system can complete a connection before the feed has accepted it. A test that needs the
    // feed to know of the connection has to wait for OpenConnections().
    std::unique_ptr<QTcpSocket> Connect() {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, feed->Port());
        EXPECT_TRUE(socket->waitForConnected(5000)) << "no connection to the feed in 5 s";
        return socket;
    }
    // Writes the bytes in pieces of at most chunk, which must be above 0 or the loop would not
    // advance. The feed lives on this same thread, so the wait after each piece is what lets it
    // read in between.
    static void Send(QTcpSocket& socket, const Bytes& bytes, size_t chunk) {
        for (size_t at = 0; at < bytes.size(); at += chunk) {
            const size_t n = std::min(chunk, bytes.size() - at);
            socket.write(reinterpret_cast<const char*>(bytes.data() + at), static_cast<qint64>(n));
            socket.flush();
            QTest::qWait(1);
        }
    }
    // The client's own port is the peer port the feed sees. Take it while the socket is connected,
    // since Qt resets it on disconnect.
    static std::string Peer(const QTcpSocket& socket) {
        return "127.0.0.1:" + std::to_string(socket.localPort());
    }
    std::unique_ptr<host::ListenFeed> feed;
    Collected got;
};

TEST_F(HostListenFeed, BadFramingClosesOnlyThatConnectionAndSaysWhy) {
    // The sizes include an empty packet and one of 70000 bytes, whose length does not fit in 16
    // bits and which spans many reads.
    const std::vector<Bytes> good = {Packet(100, 1), Packet(0, 2), Packet(70000, 3), Packet(5, 4)};
    auto goodSocket = Connect();
    auto badSocket = Connect();
    const std::string badPeer = Peer(*badSocket);
    ASSERT_TRUE(QTest::qWaitFor([&] { return feed->OpenConnections() == 2; }, 5000))
        << feed->OpenConnections() << " of 2 connections open in 5 s";

    Bytes bad = Entries({Packet(12, 9)});
    bad.push_back(0x05);  // not the entry tag
    bad.insert(bad.end(), {0, 0, 0, 1, 0xAA});
    // Pieces of 3 bytes split the 5 bytes ahead of each packet, so the feed has to put tag and
    // length together from several reads.
    Send(*badSocket, bad, 3);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return badSocket->state() == QAbstractSocket::UnconnectedState; }, 5000))
        << "the feed did not close the badly framed connection in 5 s";

    // Byte pieces of every size, so entries arrive split across reads.
    Send(*goodSocket, Entries(good), 997);
    goodSocket->disconnectFromHost();
    ASSERT_TRUE(QTest::qWaitFor([&] { return feed->Finished(); }, 5000)) << "the feed did not finish in 5 s";

    // The bad stream's entry before the fault was whole, and stays delivered.
    std::vector<Bytes> expected = {Packet(12, 9)};
    // The bad stream was sent and closed before the good one began, so its one whole entry comes
    // first.
    expected.insert(expected.end(), good.begin(), good.end());
    EXPECT_EQ(got.packets, expected);
    ASSERT_EQ(got.reports.size(), 1u);
    EXPECT_NE(got.reports[0].find(badPeer), std::string::npos) << got.reports[0];
    EXPECT_NE(got.reports[0].find("tag 0x05, expected 0x04"), std::string::npos) << got.reports[0];
}

TEST_F(HostListenFeed, AStreamThatEndsInsideAnEntryIsReported) {
    auto socket = Connect();
    const std::string peer = Peer(*socket);
    Bytes torn = Entries({Packet(10, 1), Packet(50, 2)});
    // The entries take 15 and 55 bytes. Without the last 20, the second has its 5 leading bytes
    // and 30 of its 50 packet bytes: a valid start that never ends.
    torn.resize(torn.size() - 20);
    Send(*socket, torn, torn.size());
    socket->disconnectFromHost();
    ASSERT_TRUE(QTest::qWaitFor([&] { return feed->Finished(); }, 5000)) << "the feed did not finish in 5 s";
    EXPECT_EQ(got.packets, std::vector<Bytes>{Packet(10, 1)});
    ASSERT_EQ(got.reports.size(), 1u);
    EXPECT_NE(got.reports[0].find("ended inside an entry"), std::string::npos) << got.reports[0];
    EXPECT_NE(got.reports[0].find(peer), std::string::npos) << got.reports[0];
}

TEST_F(HostListenFeed, APausedListenerDeliversWhatCameOnceResumed) {
    feed->SetPaused(true);
    auto socket = Connect();
    // Both entries take 40 bytes together, so a chunk of 64 sends them in one piece.
    Send(*socket, Entries({Packet(10, 1), Packet(20, 2)}), 64);
    // The sender is gone before the feed resumes, so what it sent has to outlast the connection.
    socket->disconnectFromHost();
    QTest::qWait(100);
    EXPECT_TRUE(got.packets.empty());
    feed->SetPaused(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return feed->Finished(); }, 5000)) << "the feed did not finish in 5 s";
    EXPECT_EQ(got.packets, (std::vector<Bytes>{Packet(10, 1), Packet(20, 2)}));
}

// ---- the feed spec ----

TEST(HostFeedSpec, ListensOnlyOnLoopbackAddresses) {
    // The last colon parts host and port, so "listen:::1:0" means host ::1 and port 0; brackets
    // are optional. Any 127.x.x.x address will do, localhost is matched without regard to case,
    // and 65535 is the highest port.
    for (const char* spec : {"listen:127.0.0.1:0", "listen:127.8.9.10:4000", "listen:::1:0", "listen:[::1]:0",
                             "listen:localhost:65535", "listen:LOCALHOST:1"}) {
        std::string error;
        const auto parsed = host::ParseFeedSpec(spec, error);
        ASSERT_TRUE(parsed) << spec << ": " << error;
        EXPECT_EQ(parsed->kind, host::FeedSpec::Kind::Listen);
        EXPECT_TRUE(parsed->address.isLoopback()) << spec;
    }
    // The ports are valid, so it is the host that gets these refused: the wildcard address would
    // listen on every interface, private network addresses are not loopback, and neither a foreign
    // name nor an empty host is accepted.
    for (const char* spec : {"listen:0.0.0.0:0", "listen:192.168.1.10:0", "listen:10.0.0.1:9000",
                             "listen:::0", "listen:[::]:0", "listen:example.com:80", "listen::0"}) {
        std::string error;
        EXPECT_FALSE(host::ParseFeedSpec(spec, error)) << spec;
        EXPECT_NE(error.find("loopback"), std::string::npos) << spec << ": " << error;
    }
}

TEST(HostFeedSpec, BadSpecsAreRefusedWithAReason) {
    const struct {
        const char* spec;
        const char* reason;
    } cases[] = {
        {"", "unknown feed"},
        {"demo:3", "unknown feed"},
        {"replay:", "expected replay:FILE"},
        {"listen:127.0.0.1", "expected listen:HOST:PORT"},
        {"listen:127.0.0.1:65536", "is no port number"},
        {"listen:127.0.0.1:-1", "is no port number"},
        {"listen:127.0.0.1:", "is no port number"},
        {"listen:", "expected listen:HOST:PORT"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(host::ParseFeedSpec(c.spec, error)) << c.spec;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.spec << ": " << error;
    }
    std::string error;
    // Only the first colon separates the kind from the path, so a file name may contain colons.
    const auto replay = host::ParseFeedSpec("replay:/tmp/a:b.dat", error);
    ASSERT_TRUE(replay) << error;
    EXPECT_EQ(replay->path, "/tmp/a:b.dat");
}

// ---- demo ----

std::vector<Bytes> DemoPackets(uint64_t seed, size_t count) {
    // A new generator for each call, so the result depends on seed and count alone and can serve
    // as the expected value elsewhere.
    host::DemoTraffic traffic(seed);
    std::vector<Bytes> out;
    for (size_t i = 0; i < count; ++i) out.push_back(traffic.Next());
    return out;
}

TEST(HostDemoTraffic, TheSameSeedGivesTheSamePackets) {
    // Two generators run one after the other must agree, which would break if packets took
    // anything from the clock or from state shared between them.
    EXPECT_EQ(DemoPackets(host::DemoTraffic::kDefaultSeed, 1500),
              DemoPackets(host::DemoTraffic::kDefaultSeed, 1500));
    EXPECT_NE(DemoPackets(1, 50), DemoPackets(2, 50));
}

TEST(HostDemoTraffic, LooksLikeDeskTrafficInOurPacketFormat) {
    // Each flag turns true once its kind of packet has been seen, and all are checked together
    // after the loop. With the seed fixed, the outcome is the same on every run.
    bool fileData = false, otherBody = false, rejection = false, secret = false, manyRows = false,
         biz2 = false;
    std::set<int32_t> functions;
    for (const Bytes& bytes : DemoPackets(host::DemoTraffic::kDefaultSeed, 2000)) {
        const auto packet = codec::DecodePacket(bytes.data(), bytes.size());
        ASSERT_TRUE(packet);
        const int32_t fn = packet->header.functionNo;
        functions.insert(fn);
        // File data is not a table of fields and rows, so it must skip the decoding below; only
        // its having a body is noted.
        if (fn == codec::kFileDataFunction) {
            fileData = fileData || packet->bodyLength > 0;
            continue;
        }
        const auto body = codec::DecodeBody(packet->body, static_cast<size_t>(packet->bodyLength));
        ASSERT_TRUE(body) << "function " << fn;
        biz2 = biz2 || codec::BodyFormatOf(packet->body[0]) == codec::BodyFormat::Biz2;
        manyRows = manyRows || body->rows.size() >= 20;
        if (packet->otherBody) {
            otherBody = true;
            EXPECT_TRUE(codec::DecodeBody(packet->otherBody, static_cast<size_t>(packet->otherBodyLength)));
        }
        for (const codec::FieldDef& f : body->fields) secret = secret || logformat::IsMaskedFieldName(f.name);
        // A rejection is a response with a nonzero return code. Its reason has to be in two
        // places: the header, and an error_info column of the body.
        if (packet->header.response && packet->header.returnCode != 0) {
            rejection = true;
            EXPECT_FALSE(packet->header.errorInfo.empty());
            const auto it = std::find_if(body->fields.begin(), body->fields.end(),
                                         [](const codec::FieldDef& f) { return f.name == "error_info"; });
            // Has to stop the test, as the next line turns the iterator into a column index. The
            // at() calls there throw on a missing row or column.
            ASSERT_NE(it, body->fields.end()) << "function " << fn;
            EXPECT_FALSE(body->rows.at(0).at(static_cast<size_t>(it - body->fields.begin())).empty());
        }
    }
    EXPECT_TRUE(fileData && otherBody && rejection && secret && manyRows && biz2);
    // The sample filter drops the heartbeats 1000 and 1001; nothing else is near them.
    EXPECT_TRUE(functions.count(1000) && functions.count(1001));
    for (int32_t fn = 1002; fn <= 1009; ++fn) EXPECT_EQ(functions.count(fn), 0u) << fn;
}

TEST(HostDemoFeed, DeliversItsCountAndEnds) {
    std::vector<Bytes> got;
    // The fastest rate keeps the test short. The count of 250 ends the feed, and seed 7 must give
    // just what the bare generator gives below.
    host::DemoFeed feed(7, host::DemoFeed::kMaxRate, 250, [&](Bytes p) { got.push_back(std::move(p)); });
    feed.Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return feed.Finished(); }, 5000)) << "the feed did not finish in 5 s";
    EXPECT_EQ(got, DemoPackets(7, 250));
}

TEST(HostDemoFeed, KeepsToItsRate) {
    size_t got = 0;
    QElapsedTimer clock;
    // No count, so the feed goes on without end, which the last check relies on.
    host::DemoFeed feed(7, 100, std::nullopt, [&](Bytes) { ++got; });
    // Started before the feed, so the measured time is never shorter than the feed's own and the
    // upper bound stays fair.
    clock.start();
    feed.Start();
    QTest::qWait(500);
    // One packet may go out at once, then one every 10 ms: after 500 ms that is 1 + 50 = 51, and
    // at least 25 must have come.
    const auto allowed = static_cast<size_t>(1 + clock.elapsed() * 100 / 1000);
    // Never ahead of the rate; behind it by no more than a slow loop explains.
    EXPECT_LE(got, allowed);
    EXPECT_GE(got, allowed / 2);
    EXPECT_FALSE(feed.Finished());
}

}  // namespace
