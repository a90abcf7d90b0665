// Builds the feed that --feed names, ready to start.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "host/feeds/DemoTraffic.h"
#include "host/feeds/Feed.h"
#include "host/feeds/ListenFeed.h"

namespace host {

struct FeedSettings {
    std::string spec = "demo";
    int rate = 20;                              // demo: packets per second
    std::optional<uint64_t> count;              // demo: stop after that many
    uint64_t seed = DemoTraffic::kDefaultSeed;  // demo: the generator's seed
    ListenFeed::Limits listen;                  // listen: connections and pending bytes
};

struct MadeFeed {
    std::unique_ptr<Feed> feed;
    bool endless = false;  // never finishes on its own (a demo without count)
    std::string note;      // for stdout, e.g. "listening on 127.0.0.1:45678"
};

// Null feed and a message in error when the feed SPEC is malformed, the file cannot be
// read or the address cannot be bound.
MadeFeed MakeFeed(const FeedSettings& settings, Feed::Sink sink, std::string& error);

}  // namespace host
