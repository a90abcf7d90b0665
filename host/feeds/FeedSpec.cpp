/*
 * Turns the feed argument into a FeedSpec, or into nullopt with a message in error. The prefix
 * picks the kind; a listen argument is then split into host and port, and the host has to pass
 * LoopbackAddress before a spec is built. No file is opened and no address bound here, so a
 * well-formed spec can still fail later.
 */
#include "host/feeds/FeedSpec.h"

namespace host {

namespace {

std::optional<uint16_t> ParsePort(std::string_view text) {
    // Five digits at most keep value below 100000, so the sum cannot overflow before the range
    // check: 65536 gets that far and is refused, while 00080 gives 80.
    if (text.empty() || text.size() > 5) return std::nullopt;
    uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<uint32_t>(c - '0');
    }
    if (value > 65535) return std::nullopt;
    return static_cast<uint16_t>(value);
}

std::optional<FeedSpec> ParseListen(std::string_view rest, std::string& error) {
    // The last colon splits, so an IPv6 host keeps its own: [::1]:9000 gives the host ::1, once
    // the brackets are off, and port 9000.
    const size_t colon = rest.rfind(':');
    if (colon == std::string_view::npos) {
        error = "listen feed: expected listen:HOST:PORT";
        return std::nullopt;
    }
    std::string_view host = rest.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    const auto port = ParsePort(rest.substr(colon + 1));
    if (!port) {
        error = "listen feed: \"" + std::string(rest.substr(colon + 1)) + "\" is no port number (0 to 65535)";
        return std::nullopt;
    }
    auto address = LoopbackAddress(host, error);
    if (!address) return std::nullopt;
    FeedSpec spec;
    spec.kind = FeedSpec::Kind::Listen;
    spec.address = *address;
    spec.port = *port;
    return spec;
}

}  // namespace

std::optional<QHostAddress> LoopbackAddress(std::string_view host, std::string& error) {
    const QString name = QString::fromUtf8(host.data(), static_cast<qsizetype>(host.size()));
    if (name.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return QHostAddress(QHostAddress::LocalHost);
    QHostAddress address;
    // No name is looked up: setAddress takes only literal addresses, so any host name but
    // localhost is refused here.
    if (!address.setAddress(name) || !address.isLoopback()) {
        error = "listen feed: refusing \"" + std::string(host) +
                "\": the listener accepts packets from anyone who connects, so it binds only "
                "a loopback address (127.0.0.0/8, ::1 or localhost)";
        return std::nullopt;
    }
    return address;
}

std::optional<FeedSpec> ParseFeedSpec(std::string_view spec, std::string& error) {
    if (spec == "demo") return FeedSpec{};
    if (spec.substr(0, 7) == "replay:") {
        FeedSpec out;
        out.kind = FeedSpec::Kind::Replay;
        out.path = std::string(spec.substr(7));
        if (out.path.empty()) {
            error = "replay feed: expected replay:FILE";
            return std::nullopt;
        }
        return out;
    }
    if (spec.substr(0, 7) == "listen:") return ParseListen(spec.substr(7), error);
    error = "unknown feed \"" + std::string(spec) + "\" (expected demo, replay:FILE or listen:HOST:PORT)";
    return std::nullopt;
}

}  // namespace host
