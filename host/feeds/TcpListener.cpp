/*
 * Binds a listening socket and hands each accepted descriptor, with the peer's address and port,
 * to the handler, which then has to close it. Listen leaves the notifier off; SetAccepting turns
 * it on, and its wake-ups run AcceptPending. On an error that is not transient, BackOff turns the
 * notifier off until Retry runs after kRetryMs. The notifier is on only while accepting_ is true
 * and backingOff_ is false.
 */
#include "host/feeds/TcpListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <cstring>

namespace host {

namespace {

// Connections taken per wake-up, so a crowd at the door leaves room for the
// connections already open.
constexpr int kAcceptsPerTurn = 64;

// What the peer did or the network said; the next accept may well work.
bool Transient(int error) {
    // Linux reports errors already pending on a new connection through accept(), so these concern
    // one peer and not the listening socket.
    switch (error) {
        case EINTR:
        case ECONNABORTED:
        case EPROTO:
        case ENETDOWN:
        case ENOPROTOOPT:
        case EHOSTDOWN:
        case ENONET:
        case EHOSTUNREACH:
        case EOPNOTSUPP:
        case ENETUNREACH:
        case EPERM:  // a firewall rule
            return true;
        default:
            return false;
    }
}

// Fills out and answers the length of the variant used, which bind() needs. Whatever is not IPv6
// is treated as IPv4.
socklen_t ToSockaddr(const QHostAddress& address, uint16_t port, sockaddr_storage& out) {
    std::memset(&out, 0, sizeof out);
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        auto& in6 = reinterpret_cast<sockaddr_in6&>(out);
        in6.sin6_family = AF_INET6;
        in6.sin6_port = htons(port);
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        std::memcpy(&in6.sin6_addr, bytes.c, sizeof in6.sin6_addr);
        return sizeof in6;
    }
    auto& in4 = reinterpret_cast<sockaddr_in&>(out);
    in4.sin_family = AF_INET;
    in4.sin_port = htons(port);
    in4.sin_addr.s_addr = htonl(address.toIPv4Address());
    return sizeof in4;
}

uint16_t PortOf(const sockaddr_storage& address) {
    if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
}

}  // namespace

TcpListener::TcpListener(Handler onAccepted, Reporter report, QObject* parent)
    : QObject(parent), onAccepted_(std::move(onAccepted)), report_(std::move(report)) {
    retry_.setSingleShot(true);
    retry_.setInterval(kRetryMs);
    connect(&retry_, &QTimer::timeout, this, &TcpListener::Retry);
}

TcpListener::~TcpListener() {
    // The notifier goes first, so it never watches a descriptor that is closed.
    notifier_.reset();
    if (fd_ >= 0) ::close(fd_);
}

bool TcpListener::Listen(const QHostAddress& address, uint16_t port, std::string& error) {
    sockaddr_storage bind{};
    const socklen_t length = ToSockaddr(address, port, bind);
    fd_ = ::socket(bind.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) {
        error = std::strerror(errno);
        return false;
    }
    // SO_REUSEADDR lets a restarted program bind its port again while old connections are still in
    // TIME_WAIT.
    const int on = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // Keeps an IPv6 socket from taking IPv4 connections too, whatever the system's default.
    if (bind.ss_family == AF_INET6) ::setsockopt(fd_, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
    sockaddr_storage bound{};
    socklen_t boundLength = sizeof bound;
    // The chain stops at the first failing call, so errno is that call's. getsockname() supplies
    // the real port when 0 was asked for.
    if (::bind(fd_, reinterpret_cast<const sockaddr*>(&bind), length) != 0 || ::listen(fd_, SOMAXCONN) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&bound), &boundLength) != 0) {
        // Read before close(), which may change errno.
        error = std::strerror(errno);
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    address_ = QHostAddress(reinterpret_cast<const sockaddr*>(&bound));
    port_ = PortOf(bound);
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    notifier_->setEnabled(false);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &TcpListener::AcceptPending);
    return true;
}

void TcpListener::SetAccepting(bool on) {
    accepting_ = on;
    if (!notifier_) return;
    notifier_->setEnabled(on && !backingOff_);
    if (on && !backingOff_) AcceptPending();
}

void TcpListener::AcceptPending() {
    if (!accepting_ || backingOff_) return;
    // accepting_ is tested each time because the handler may switch it off. Transient failures use
    // up the turn as well; connections left over keep the socket readable and wake the notifier
    // again.
    for (int n = 0; n < kAcceptsPerTurn && accepting_; ++n) {
        sockaddr_storage peer{};
        socklen_t length = sizeof peer;
        const int fd =
            ::accept4(fd_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK) return;
            if (Transient(errno)) continue;
            BackOff(errno);
            return;
        }
        // However many retries fail in a row, there is one message when the trouble starts and one
        // at the first connection accepted after it.
        if (reported_) {
            reported_ = false;
            report_("accepting connections again");
        }
        onAccepted_({fd, QHostAddress(reinterpret_cast<const sockaddr*>(&peer)), PortOf(peer)});
    }
}

// Out of descriptors (or memory) the listening socket stays readable, so
// only a pause keeps the loop from spinning; the connections wait in the
// backlog meanwhile.
void TcpListener::BackOff(int error) {
    backingOff_ = true;
    notifier_->setEnabled(false);
    if (!reported_) {
        reported_ = true;
        report_(std::string("cannot accept connections: ") + std::strerror(error) + "; trying again every " +
                std::to_string(kRetryMs) + " ms");
    }
    retry_.start();
}

void TcpListener::Retry() {
    // Cleared even when not accepting, or a later SetAccepting(true) would leave the notifier off.
    backingOff_ = false;
    if (!accepting_) return;
    notifier_->setEnabled(true);
    AcceptPending();
}

}  // namespace host
