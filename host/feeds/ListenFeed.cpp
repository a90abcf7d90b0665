#include "host/feeds/ListenFeed.h"

#include <QTcpSocket>

namespace host {

namespace {

// Unread bytes a socket buffers; while paused the sender then waits.
constexpr qint64 kReadBuffer = 1 << 20;

std::string HostPort(const QHostAddress& address, uint16_t port) {
    const std::string host = address.toString().toStdString();
    const bool v6 = address.protocol() == QAbstractSocket::IPv6Protocol;
    return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

}  // namespace

ListenFeed::ListenFeed(QHostAddress address, uint16_t port, Sink sink, QObject* parent)
    : Feed(std::move(sink), parent), address_(std::move(address)), port_(port) {
    connect(&server_, &QTcpServer::newConnection, this, &ListenFeed::Accept);
}

ListenFeed::~ListenFeed() {
    for (auto& [socket, c] : connections_) {
        socket->disconnect(this);
        socket->abort();
        delete socket;
    }
}

bool ListenFeed::Listen(std::string& error) {
    if (!address_.isLoopback()) {
        error = "listen feed: " + address_.toString().toStdString() + " is no loopback address";
        return false;
    }
    if (!server_.listen(address_, port_)) {
        error = "listen feed: cannot listen on " + HostPort(address_, port_) + ": " +
                server_.errorString().toStdString();
        return false;
    }
    return true;
}

std::string ListenFeed::Endpoint() const {
    return HostPort(server_.serverAddress(), server_.serverPort());
}

void ListenFeed::Start() {
    if (started_) return;
    started_ = true;
    Accept();
}

void ListenFeed::SetPaused(bool paused) {
    paused_ = paused;
    if (paused_ || !started_) return;
    std::vector<Connection*> all;
    for (auto& [socket, c] : connections_) all.push_back(c.get());
    for (Connection* c : all) {
        QTcpSocket* socket = c->socket;
        Read(*c);  // may close the connection and free c
        const auto it = connections_.find(socket);
        if (it != connections_.end() && it->second->ended) Ended(*it->second);
    }
}

void ListenFeed::Accept() {
    if (!started_) return;
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        socket->setParent(nullptr);
        socket->setReadBufferSize(kReadBuffer);
        auto c = std::make_unique<Connection>();
        c->socket = socket;
        c->peer = HostPort(socket->peerAddress(), socket->peerPort());
        Connection* raw = c.get();
        connections_.emplace(socket, std::move(c));
        ++accepted_;
        connect(socket, &QTcpSocket::readyRead, this, [this, raw] { Read(*raw); });
        connect(socket, &QTcpSocket::disconnected, this, [this, raw] {
            raw->ended = true;
            if (!paused_) Ended(*raw);
        });
        Read(*raw);  // may close the connection and free raw
        const auto it = connections_.find(socket);
        if (it != connections_.end() && socket->state() != QAbstractSocket::ConnectedState) {
            it->second->ended = true;
            if (!paused_) Ended(*it->second);
        }
    }
}

void ListenFeed::Read(Connection& c) {
    if (paused_ || c.framer.Failed()) return;
    QTcpSocket* socket = c.socket;
    while (socket->bytesAvailable() > 0) {
        const QByteArray bytes = socket->read(kReadBuffer);
        if (bytes.isEmpty()) break;
        c.framer.Feed(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size()));
        while (auto entry = c.framer.Next()) Deliver(std::move(entry->bytes));
        if (c.framer.Failed()) {
            Report("listen feed: closing the connection from " + c.peer + ": " + c.framer.Error());
            Close(socket);
            return;
        }
    }
}

void ListenFeed::Ended(Connection& c) {
    QTcpSocket* socket = c.socket;
    Read(c);
    if (!connections_.count(socket)) return;  // closed for bad framing; c is gone
    if (!c.framer.Finish())
        Report("listen feed: the connection from " + c.peer + " ended inside an entry: " + c.framer.Error());
    Close(socket);
}

void ListenFeed::Close(QTcpSocket* socket) {
    const auto it = connections_.find(socket);
    if (it == connections_.end()) return;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
    connections_.erase(it);
    if (Finished()) Finish();
}

}  // namespace host
