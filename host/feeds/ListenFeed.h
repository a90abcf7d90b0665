// The listen feed: TCP connections on a loopback address, each a stream of
// dump entries. A connection with bad framing is closed alone.
#pragma once

#include <QHostAddress>
#include <QTcpServer>
#include <map>
#include <memory>
#include <string>

#include "logformat/DumpFormat.h"
#include "host/feeds/Feed.h"

class QTcpSocket;

namespace host {

class ListenFeed final : public Feed {
    Q_OBJECT

public:
    // address must be a loopback address (see LoopbackAddress).
    ListenFeed(QHostAddress address, uint16_t port, Sink sink, QObject* parent = nullptr);
    ~ListenFeed() override;

    // Binds; false with a message when the address cannot be used.
    bool Listen(std::string& error);
    QHostAddress Address() const { return server_.serverAddress(); }
    uint16_t Port() const { return server_.serverPort(); }
    // "HOST:PORT", IPv6 hosts in brackets.
    std::string Endpoint() const;

    void Start() override;
    void SetPaused(bool paused) override;
    // At least one connection came and every connection has ended: what
    // "wait until the feed has delivered everything" means for a listener.
    bool Finished() const override { return accepted_ > 0 && connections_.empty(); }

    size_t OpenConnections() const { return connections_.size(); }

private:
    struct Connection {
        QTcpSocket* socket = nullptr;
        std::string peer;
        logformat::Framer framer;
        bool ended = false;
    };

    void Accept();
    void Read(Connection& c);
    void Ended(Connection& c);
    void Close(QTcpSocket* socket);

    QHostAddress address_;
    uint16_t port_;
    QTcpServer server_;
    std::map<QTcpSocket*, std::unique_ptr<Connection>> connections_;
    uint64_t accepted_ = 0;
    bool started_ = false;
    bool paused_ = false;
};

}  // namespace host
