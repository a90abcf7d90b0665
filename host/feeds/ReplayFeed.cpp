/*
 * Reads entries from a dump file and delivers them from a zero-interval timer, one batch per tick.
 * Open has to succeed before Start, or the first tick fails the feed. Pausing, a full receiver and
 * the end of the file each stop the timer.
 */
#include "host/feeds/ReplayFeed.h"

#include "codec/PacketCodec.h"

namespace host {

namespace {
// Entries per event-loop turn, so a long file leaves the window usable.
constexpr int kBatch = 64;
}  // namespace

ReplayFeed::ReplayFeed(std::string path, Sink sink, QObject* parent)
    : Feed(std::move(sink), parent), path_(std::move(path)) {
    timer_.setInterval(0);
    connect(&timer_, &QTimer::timeout, this, &ReplayFeed::Tick);
}

ReplayFeed::~ReplayFeed() = default;

bool ReplayFeed::Open(std::string& error) {
    // The channel hands packets on with 32-bit signed lengths.
    reader_ = std::make_unique<logformat::FileReader>(path_, static_cast<uint32_t>(codec::kMaxPacketLength));
    if (!reader_->Error().empty()) {
        error = "replay feed: " + reader_->Error();
        reader_.reset();
        return false;
    }
    return true;
}

void ReplayFeed::Start() {
    if (started_) return;
    started_ = true;
    if (!paused_) timer_.start();
}

void ReplayFeed::SetPaused(bool paused) {
    paused_ = paused;
    // Before Start only the flag is kept, and Start looks at it. Resuming while held is harmless:
    // the next Tick asks for room again.
    if (!started_ || done_) return;
    if (paused_)
        timer_.stop();
    else
        timer_.start();
}

void ReplayFeed::RoomAgain() {
    if (!held_) return;
    held_ = false;
    if (started_ && !paused_ && !done_) timer_.start();
}

void ReplayFeed::Tick() {
    if (!reader_) {
        Fail("replay feed: " + path_ + " was not opened");
        Done();
        return;
    }
    logformat::Entry entry;
    for (int n = 0; n < kBatch; ++n) {
        // Asked before Next(), since an entry already read would be lost on return.
        if (!HasRoom()) {
            held_ = true;
            timer_.stop();
            return;
        }
        if (!reader_->Next(entry)) {
            // Next() answers false at the end of the file and on an error alike; Error() tells
            // them apart.
            if (!reader_->Error().empty()) Fail("replay feed: " + path_ + ": " + reader_->Error());
            Done();
            return;
        }
        Deliver(std::move(entry.bytes));
    }
}

void ReplayFeed::Done() {
    timer_.stop();
    if (done_) return;
    // Set before Finish, so that Finished() is already true when the signal goes out.
    done_ = true;
    Finish();
}

}  // namespace host
