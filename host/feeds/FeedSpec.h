// The --feed argument: "demo", "replay:FILE" or "listen:HOST:PORT".
#pragma once

#include <QHostAddress>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace host {

struct FeedSpec {
    enum class Kind { Demo, Replay, Listen };
    Kind kind = Kind::Demo;
    std::string path;      // replay
    QHostAddress address;  // listen: always a loopback address
    uint16_t port = 0;     // listen: 0 lets the system choose
};

std::optional<FeedSpec> ParseFeedSpec(std::string_view spec, std::string& error);

// The listener takes packets from whoever connects, so only loopback
// addresses are accepted: 127.0.0.0/8, ::1 and the name localhost.
std::optional<QHostAddress> LoopbackAddress(std::string_view host, std::string& error);

}  // namespace host
