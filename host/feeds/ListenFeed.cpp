#include "host/feeds/ListenFeed.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QTcpSocket>
#include <algorithm>
#include <limits>
#include <vector>

namespace host {

namespace {

constexpr size_t kAll = std::numeric_limits<size_t>::max();
// Entries a connection hands over per round when the feed resumes, so one
// busy sender cannot keep the others waiting.
constexpr size_t kEntriesPerRound = 64;

std::string HostPort(const QHostAddress& address, uint16_t port) {
    const std::string host = address.toString().toStdString();
    const bool v6 = address.protocol() == QAbstractSocket::IPv6Protocol;
    return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

}  // namespace

ListenFeed::ListenFeed(const QHostAddress& address, uint16_t port, Sink sink, QObject* parent)
    : Feed(std::move(sink), parent),
      address_(address),
      port_(port),
      listener_([this](const TcpListener::Connection& c) { Accepted(c); },
                [this](const std::string& m) { Report("listen feed: " + m); }) {}

ListenFeed::~ListenFeed() {
    for (auto& [socket, c] : connections_) {
        // Disconnecting first keeps the signal that abort() emits from running TryEnd while the
        // feed is being destroyed.
        socket->disconnect(this);
        socket->abort();
        delete socket;
    }
}

bool ListenFeed::Listen(std::string& error) {
    // The constructor takes any address, so the loopback rule is enforced here, before anything is
    // bound.
    if (!address_.isLoopback()) {
        error = "listen feed: " + address_.toString().toStdString() + " is no loopback address";
        return false;
    }
    std::string reason;
    if (!listener_.Listen(address_, port_, reason)) {
        error = "listen feed: cannot listen on " + HostPort(address_, port_) + ": " + reason;
        return false;
    }
    return true;
}

std::string ListenFeed::Endpoint() const { return HostPort(listener_.Address(), listener_.Port()); }

void ListenFeed::Start() {
    if (started_) return;
    started_ = true;
    listener_.SetAccepting(true);
}

void ListenFeed::SetPaused(bool paused) {
    paused_ = paused;
    // When pausing, this returns at once, since Stopped() is already true.
    Resume();
}

void ListenFeed::RoomAgain() {
    if (!held_) return;
    // Cleared before Resume, which does nothing while held_ is set; a Read that finds no room sets
    // it again.
    held_ = false;
    Resume();
}

void ListenFeed::Accepted(const TcpListener::Connection& accepted) {
    ++accepted_;
    const std::string peer = HostPort(accepted.address, accepted.port);
    if (connections_.size() >= limits_.connections) {
        Report("listen feed: closing the connection from " + peer + ": " +
               std::to_string(connections_.size()) +
               " connections are open, the most allowed (--max-connections)");
        ::close(accepted.descriptor);
        return;
    }
    ::setsockopt(accepted.descriptor, SOL_SOCKET, SO_RCVBUF, &kSocketBuffer, sizeof kSocketBuffer);
    auto* socket = new QTcpSocket;
    // The socket takes over the descriptor only on success, so a failure closes it by hand.
    if (!socket->setSocketDescriptor(accepted.descriptor)) {
        Report("listen feed: closing the connection from " + peer + ": " +
               socket->errorString().toStdString());
        ::close(accepted.descriptor);
        delete socket;
        return;
    }
    // Without a bound QTcpSocket would buffer all that arrives, and a full receiver would never
    // slow the sender.
    socket->setReadBufferSize(static_cast<qint64>(kReadBuffer));
    auto c = std::make_unique<Connection>();
    c->socket = socket;
    c->peer = peer;
    // The handlers below keep this bare pointer. Close and the destructor disconnect the socket
    // from the feed before the Connection is freed, so no handler runs with a stale one.
    Connection* raw = c.get();
    connections_.emplace(socket, std::move(c));
    connect(socket, &QTcpSocket::readyRead, this, [this, raw] { Read(*raw, kAll); });
    connect(socket, &QTcpSocket::disconnected, this, [this, raw] {
        raw->ended = true;
        TryEnd(*raw);
    });
    Read(*raw, kAll);  // may close the connection and free raw
    // Only the map tells whether the connection outlived Read. A socket no longer connected is
    // ended here without waiting for a signal.
    const auto it = connections_.find(socket);
    if (it != connections_.end() && socket->state() != QAbstractSocket::ConnectedState) {
        it->second->ended = true;
        TryEnd(*it->second);
    }
}

// Hands over the connection's complete entries and reads on while the
// receiver has room; without room the bytes wait in the socket, so the
// sender is slowed by TCP itself. Answers true when it stopped at
// maxEntries with more perhaps waiting.
bool ListenFeed::Read(Connection& c, size_t maxEntries) {
    if (Stopped() || c.framer.Failed()) return false;
    QTcpSocket* socket = c.socket;
    for (;;) {
        for (;;) {
            if (!HasRoom()) {
                held_ = true;
                return false;
            }
            if (maxEntries == 0) return true;
            auto entry = c.framer.Next();
            if (!entry) break;
            const size_t framed = logformat::kEntryHeaderSize + entry->bytes.size();
            c.pending -= framed;
            pending_ -= framed;
            --maxEntries;
            Deliver(std::move(entry->bytes));
        }
        if (c.framer.Failed()) {
            Report("listen feed: closing the connection from " + c.peer + ": " + c.framer.Error());
            Close(socket);
            return false;
        }
        if (socket->bytesAvailable() <= 0) return false;
        // The complete entries are handed over by now, so what is pending
        // is unfinished; only what the limit leaves room for is read, and
        // the same bytes are judged alike however they arrive.
        const size_t room = limits_.pendingBytes - std::min(pending_, limits_.pendingBytes);
        if (room == 0) {
            Report("listen feed: closing the connection from " + c.peer + ": more than " +
                   std::to_string(limits_.pendingBytes) +
                   " bytes would be pending across connections (--max-pending)");
            Close(socket);
            return false;
        }
        const QByteArray bytes = socket->read(static_cast<qint64>(std::min(kReadBuffer, room)));
        if (bytes.isEmpty()) return false;
        const auto n = static_cast<size_t>(bytes.size());
        c.framer.Feed(reinterpret_cast<const uint8_t*>(bytes.constData()), n);
        c.pending += n;
        pending_ += n;
    }
}

void ListenFeed::TryEnd(Connection& c) {
    // A connection whose peer has gone stays in the map until its remaining bytes are delivered;
    // while the feed is stopped, that is left to Resume.
    if (!c.ended || Stopped()) return;
    // Copied first, since Read may free c and the lookup below still needs the key.
    QTcpSocket* socket = c.socket;
    Read(c, kAll);
    if (!connections_.count(socket)) return;  // closed for bad framing; c is gone
    if (held_) return;                        // bytes still wait; RoomAgain comes back
    if (!c.framer.Finish())
        Report("listen feed: the connection from " + c.peer + " ended inside an entry: " + c.framer.Error());
    Close(socket);
}

// Round by round, each connection a few entries, starting one further
// each time.
void ListenFeed::Resume() {
    if (Stopped() || !started_) return;
    bool more = true;
    // The check for empty also keeps the modulo below from dividing by zero.
    while (more && !Stopped() && !connections_.empty()) {
        more = false;
        // Read and TryEnd can erase from connections_, so the round walks a copy of the keys and
        // looks each one up again.
        std::vector<QTcpSocket*> order;
        for (const auto& [socket, c] : connections_) order.push_back(socket);
        // With three connections and turn_ at 4, first is 1 and the round visits 1, 2, 0.
        const size_t first = turn_++ % order.size();
        for (size_t i = 0; i < order.size() && !Stopped(); ++i) {
            const auto it = connections_.find(order[(first + i) % order.size()]);
            if (it == connections_.end()) continue;
            Connection& c = *it->second;
            if (Read(c, kEntriesPerRound))
                more = true;
            else if (connections_.count(order[(first + i) % order.size()]))
                TryEnd(c);
        }
    }
}

void ListenFeed::Close(QTcpSocket* socket) {
    const auto it = connections_.find(socket);
    if (it == connections_.end()) return;
    pending_ -= it->second->pending;
    // Disconnected before abort(), whose signal would otherwise enter TryEnd for a connection
    // already being closed.
    socket->disconnect(this);
    socket->abort();
    // Close can run inside one of the socket's own signals, so the deletion waits for the event
    // loop.
    socket->deleteLater();
    connections_.erase(it);
    if (Finished()) Finish();
}

}  // namespace host
