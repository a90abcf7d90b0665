// The listen feed: TCP connections on a loopback address, each a stream of
// dump entries. A connection with bad framing is closed alone.
#pragma once

#include <QHostAddress>
#include <cstddef>
#include <map>
#include <memory>
#include <string>

#include "host/feeds/Feed.h"
#include "host/feeds/TcpListener.h"
#include "logformat/DumpFormat.h"

class QTcpSocket;

namespace host {

class ListenFeed final : public Feed {
    Q_OBJECT

public:
    // What the feed holds at most; a connection that would go past either
    // limit is closed with a message.
    struct Limits {
        size_t connections = 256;  // open at once
        // Bytes read and not yet handed over (unfinished entries), summed
        // over the connections: room for one entry of the largest size and
        // 64 MiB besides.
        size_t pendingBytes = size_t{320} << 20;
    };
    // Unread bytes each connection buffers before the rest waits in the
    // system's socket buffers (and then at the sender).
    static constexpr size_t kReadBuffer = 64 * 1024;
    // The system's receive buffer asked for each connection: small, so a
    // sender feels a full queue soon.
    static constexpr int kSocketBuffer = 256 * 1024;

    // address must be a loopback address (see LoopbackAddress).
    ListenFeed(const QHostAddress& address, uint16_t port, Sink sink, QObject* parent = nullptr);
    ~ListenFeed() override;

    void SetLimits(Limits limits) { limits_ = limits; }

    // Binds; false with a message when the address cannot be used.
    bool Listen(std::string& error);
    QHostAddress Address() const { return listener_.Address(); }
    uint16_t Port() const { return listener_.Port(); }
    // "HOST:PORT", IPv6 hosts in brackets.
    std::string Endpoint() const;

    void Start() override;
    void SetPaused(bool paused) override;
    void RoomAgain() override;
    // At least one connection came and every connection has ended: what
    // "wait until the feed has delivered everything" means for a listener.
    bool Finished() const override { return accepted_ > 0 && connections_.empty(); }

    size_t OpenConnections() const { return connections_.size(); }
    size_t PendingBytes() const { return pending_; }

private:
    struct Connection {
        QTcpSocket* socket = nullptr;
        std::string peer;
        logformat::Framer framer;
        size_t pending = 0;  // fed to the framer and not yet handed over
        bool ended = false;
    };

    void Accepted(const TcpListener::Connection& accepted);
    bool Read(Connection& c, size_t maxEntries);
    void TryEnd(Connection& c);
    void Resume();
    void Close(QTcpSocket* socket);
    bool Stopped() const { return paused_ || held_; }

    QHostAddress address_;
    uint16_t port_;
    Limits limits_;
    TcpListener listener_;
    std::map<QTcpSocket*, std::unique_ptr<Connection>> connections_;
    size_t pending_ = 0;
    uint64_t accepted_ = 0;
    size_t turn_ = 0;
    bool started_ = false;
    bool paused_ = false;
    bool held_ = false;  // the receiver had no room
};

}  // namespace host
