// A listening TCP socket on the event loop. Each connection is handed over
// with the peer's address as accept() gave it: a peer that has reset the
// connection by the time it is looked at is still named. When the process
// runs out of descriptors, accepting pauses and is tried again after a
// delay, instead of spinning on a socket that stays readable.
#pragma once

#include <QHostAddress>
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QSocketNotifier;

namespace host {

class TcpListener final : public QObject {
    Q_OBJECT

public:
    struct Connection {
        int descriptor = -1;  // the receiver owns it
        QHostAddress address;
        uint16_t port = 0;
    };
    using Handler = std::function<void(Connection)>;
    using Reporter = std::function<void(const std::string& message)>;

    static constexpr int kRetryMs = 250;

    TcpListener(Handler onAccepted, Reporter report, QObject* parent = nullptr);
    ~TcpListener() override;
    TcpListener(const TcpListener&) = delete;
    TcpListener& operator=(const TcpListener&) = delete;

    // Binds and listens; false with the system's reason.
    bool Listen(const QHostAddress& address, uint16_t port, std::string& error);
    // What was bound (port 0 becomes the port the system chose).
    QHostAddress Address() const { return address_; }
    uint16_t Port() const { return port_; }

    // Off after Listen.
    void SetAccepting(bool on);
    // Accepting has paused for want of descriptors or memory.
    bool BackingOff() const { return backingOff_; }

private:
    void AcceptPending();
    void BackOff(int error);
    void Retry();

    Handler onAccepted_;
    Reporter report_;
    int fd_ = -1;
    QHostAddress address_;
    uint16_t port_ = 0;
    std::unique_ptr<QSocketNotifier> notifier_;
    QTimer retry_;
    bool accepting_ = false;
    bool backingOff_ = false;
    bool reported_ = false;  // the current shortage was reported
};

}  // namespace host
