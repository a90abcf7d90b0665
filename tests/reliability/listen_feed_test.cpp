// The listen feed with 100 connections open at once on 127.0.0.1, good and
// bad streams mixed: every good stream arrives complete and in order, every
// bad one is closed alone, with its reason, after the entries before the
// fault. Only loopback traffic; every wait is bounded.
#include <QTcpSocket>
#include <QTest>
#include <algorithm>
#include <map>
#include <memory>
#include <numeric>
#include <random>

#include "host/feeds/ListenFeed.h"
#include "logformat/DumpFormat.h"
#include "reliability/ReferenceHost.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int kConnections = 100;

enum class Kind { Good, BadTag, TooLong, TornHeader, TornBody, Garbage };

// Connection c, entry s: c and s, then bytes that depend on both.
Bytes Payload(uint16_t c, uint32_t s, size_t size) {
    Bytes p(std::max<size_t>(size, 6));
    p[0] = uint8_t(c >> 8), p[1] = uint8_t(c);
    p[2] = uint8_t(s >> 24), p[3] = uint8_t(s >> 16), p[4] = uint8_t(s >> 8), p[5] = uint8_t(s);
    for (size_t j = 6; j < p.size(); ++j) p[j] = uint8_t(c * 31 + s * 7 + j);
    return p;
}

bool Intact(const Bytes& p, uint16_t& c, uint32_t& s) {
    if (p.size() < 6) return false;
    c = uint16_t(p[0] << 8 | p[1]);
    s = uint32_t(p[2]) << 24 | uint32_t(p[3]) << 16 | uint32_t(p[4]) << 8 | p[5];
    return p == Payload(c, s, p.size());
}

struct Client {
    Kind kind = Kind::Good;
    uint32_t entries = 0;  // good entries before the fault (all of them for Good)
    Bytes stream;
    std::string reason;  // the framer's message; empty for Good
    std::unique_ptr<QTcpSocket> socket;
    bool closed = false;  // the socket saw its connection end
    uint16_t port = 0;    // its own, which the feed names it by
};

// The stream of connection c: good entries, then the fault of its kind.
Client MakeClient(uint16_t c, std::mt19937& rng) {
    static const Kind kKinds[] = {Kind::Good, Kind::Good,   Kind::Good,    Kind::Good,       Kind::Good,
                                  Kind::Good, Kind::BadTag, Kind::TooLong, Kind::TornHeader, Kind::Garbage};
    Client client;
    client.kind = c % 20 == 19 ? Kind::TornBody : kKinds[c % 10];
    client.entries = client.kind == Kind::Garbage ? 0 : static_cast<uint32_t>(5 + rng() % 30);
    for (uint32_t s = 0; s < client.entries; ++s) {
        // Mostly small, sometimes larger than a socket read.
        const size_t size = rng() % 8 == 0 ? 70000 + rng() % 70000 : 6 + rng() % 3000;
        const Bytes p = Payload(c, s, size);
        logformat::AppendEntry(client.stream, p.data(), uint32_t(p.size()));
    }
    const uint64_t at = client.stream.size();
    const uint32_t n = client.entries;
    switch (client.kind) {
        case Kind::Good:
            break;
        case Kind::BadTag:
            client.stream.insert(client.stream.end(), {0x05, 0, 0, 0, 1, 0xEE});
            client.reason = logformat::message::BadTag(n, at, 0x05);
            break;
        case Kind::TooLong: {
            const uint32_t length = logformat::kMaxPacketLength + 1;
            const auto header = logformat::EntryHeader(length);
            client.stream.insert(client.stream.end(), header.begin(), header.end());
            client.reason = logformat::message::TooLong(n, at, length);
            break;
        }
        case Kind::TornHeader:
            client.stream.insert(client.stream.end(), {0x04, 0x00});
            client.reason = logformat::message::TornHeader(n, at, 2);
            break;
        case Kind::TornBody: {
            const auto header = logformat::EntryHeader(1000);
            client.stream.insert(client.stream.end(), header.begin(), header.end());
            client.stream.insert(client.stream.end(), 10, 0xAB);
            client.reason = logformat::message::PastEnd(n, at, 1000, 10, "stream");
            break;
        }
        case Kind::Garbage:
            client.stream.resize(4096);
            for (uint8_t& b : client.stream) b = uint8_t(rng());
            client.stream[0] = 0x7F;
            client.reason = logformat::message::BadTag(0, 0, 0x7F);
            break;
    }
    return client;
}

bool EndsByItself(Kind kind) {
    return kind == Kind::Good || kind == Kind::TornHeader || kind == Kind::TornBody;
}

class ListenFeedTest : public ReferenceHostTest {};

TEST_F(ListenFeedTest, AHundredConnectionsGoodAndBadMixed) {
    std::map<uint16_t, std::vector<uint32_t>> received;
    int damaged = 0;
    std::vector<std::string> reports;
    host::ListenFeed feed(QHostAddress::LocalHost, 0, [&](Bytes p) {
        uint16_t c = 0;
        uint32_t s = 0;
        if (Intact(p, c, s))
            received[c].push_back(s);
        else
            ++damaged;
    });
    feed.SetReporter([&](const std::string& m) { reports.push_back(m); });
    std::string error;
    ASSERT_TRUE(feed.Listen(error)) << error;
    feed.Start();

    std::mt19937 rng(20240611);
    std::vector<Client> clients;
    clients.reserve(kConnections);  // the lambdas below hold references
    for (uint16_t c = 0; c < kConnections; ++c) {
        clients.push_back(MakeClient(c, rng));
        Client& client = clients.back();
        client.socket = std::make_unique<QTcpSocket>();
        QObject::connect(client.socket.get(), &QTcpSocket::disconnected, [&client] { client.closed = true; });
        client.socket->connectToHost(QHostAddress::LocalHost, feed.Port());
    }
    // All open at once before any byte is sent.
    ASSERT_TRUE(RunUntil([&] {
        return feed.OpenConnections() == size_t(kConnections) &&
               std::all_of(clients.begin(), clients.end(), [](const Client& c) {
                   return c.socket->state() == QAbstractSocket::ConnectedState;
               });
    })) << feed.OpenConnections()
        << " of " << kConnections << " connections open";
    for (Client& client : clients) client.port = client.socket->localPort();

    for (Client& client : clients) {
        client.socket->write(reinterpret_cast<const char*>(client.stream.data()),
                             qint64(client.stream.size()));
        if (EndsByItself(client.kind)) client.socket->disconnectFromHost();  // after the bytes are out
    }
    // The bad streams are left open by their clients: the feed must close them.
    ASSERT_TRUE(RunUntil(
        [&] {
            return feed.OpenConnections() == 0 &&
                   std::all_of(clients.begin(), clients.end(),
                               [](const Client& c) { return EndsByItself(c.kind) || c.closed; });
        },
        60000))
        << feed.OpenConnections() << " connections still open";

    EXPECT_EQ(damaged, 0);
    size_t bad = 0;
    for (uint16_t c = 0; c < kConnections; ++c) {
        const Client& client = clients[c];
        std::vector<uint32_t> expected(client.entries);
        std::iota(expected.begin(), expected.end(), 0u);
        EXPECT_EQ(received[c], expected) << "connection " << c;
        const std::string peer = "127.0.0.1:" + std::to_string(client.port);
        std::vector<std::string> about;
        for (const std::string& r : reports)
            if (r.find("from " + peer + ":") != std::string::npos ||
                r.find("from " + peer + " ") != std::string::npos)
                about.push_back(r);
        if (client.kind == Kind::Good) {
            EXPECT_TRUE(about.empty()) << "connection " << c << ": " << about.front();
            continue;
        }
        ++bad;
        const std::string expectedReport =
            EndsByItself(client.kind)
                ? "listen feed: the connection from " + peer + " ended inside an entry: " + client.reason
                : "listen feed: closing the connection from " + peer + ": " + client.reason;
        EXPECT_EQ(about, std::vector<std::string>{expectedReport}) << "connection " << c;
    }
    EXPECT_EQ(reports.size(), bad);
}

}  // namespace
