/*
 * Parses the spec and builds the matching feed, moving the sink into it. A replay file is opened
 * and a listener bound before the feed goes into the result, so a failure returns a null feed with
 * error filled in. The caller still has to call Start.
 */
#include "host/feeds/MakeFeed.h"

#include "host/feeds/DemoFeed.h"
#include "host/feeds/FeedSpec.h"
#include "host/feeds/ListenFeed.h"
#include "host/feeds/ReplayFeed.h"

namespace host {

MadeFeed MakeFeed(const FeedSettings& settings, Feed::Sink sink, std::string& error) {
    MadeFeed made;
    const auto spec = ParseFeedSpec(settings.spec, error);
    if (!spec) return made;
    switch (spec->kind) {
        case FeedSpec::Kind::Demo:
            made.feed =
                std::make_unique<DemoFeed>(settings.seed, settings.rate, settings.count, std::move(sink));
            // A count of 0 is still a count; only a missing one makes the demo endless.
            made.endless = !settings.count;
            break;
        case FeedSpec::Kind::Replay: {
            auto replay = std::make_unique<ReplayFeed>(spec->path, std::move(sink));
            if (!replay->Open(error)) return made;
            made.feed = std::move(replay);
            break;
        }
        case FeedSpec::Kind::Listen: {
            auto listen = std::make_unique<ListenFeed>(spec->address, spec->port, std::move(sink));
            listen->SetLimits(settings.listen);
            if (!listen->Listen(error)) return made;
            // Endpoint() gives the port the system chose, which the spec cannot tell.
            if (spec->port == 0) made.note = "listening on " + listen->Endpoint();
            made.feed = std::move(listen);
            break;
        }
    }
    return made;
}

}  // namespace host
