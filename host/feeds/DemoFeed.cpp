#include "host/feeds/DemoFeed.h"

#include <algorithm>

namespace host {

namespace {
constexpr int kTickMs = 10;
// A tick never sends more than this, so a stalled loop does not answer
// with one huge burst.
constexpr uint64_t kMaxPerTick = 1000;
}  // namespace

DemoFeed::DemoFeed(uint64_t seed, int rate, std::optional<uint64_t> count, Sink sink, QObject* parent)
    : Feed(std::move(sink), parent), traffic_(seed), rate_(std::clamp(rate, 1, kMaxRate)), count_(count) {
    timer_.setInterval(kTickMs);
    connect(&timer_, &QTimer::timeout, this, &DemoFeed::Tick);
}

void DemoFeed::Start() {
    if (started_) return;
    started_ = true;
    if (count_ && *count_ == 0) {
        QTimer::singleShot(0, this, &DemoFeed::Done);
        return;
    }
    if (!paused_) Resume();
}

void DemoFeed::SetPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    if (!started_ || done_) return;
    if (paused_)
        timer_.stop();
    else
        Resume();
}

void DemoFeed::Resume() {
    sentAtResume_ = Sent();
    clock_.start();
    // The first packet goes out at once, the rest at the rate.
    QTimer::singleShot(0, this, &DemoFeed::Tick);
    timer_.start();
}

void DemoFeed::Tick() {
    if (paused_ || done_) return;
    const uint64_t due =
        sentAtResume_ + 1 + static_cast<uint64_t>(clock_.elapsed()) * static_cast<uint64_t>(rate_) / 1000;
    uint64_t n = due > Sent() ? std::min(due - Sent(), kMaxPerTick) : 0;
    // Without room the next tick looks again.
    for (; n > 0 && HasRoom(); --n) {
        if (count_ && Sent() >= *count_) break;
        Deliver(traffic_.Next());
    }
    if (count_ && Sent() >= *count_) Done();
}

void DemoFeed::Done() {
    if (done_) return;
    done_ = true;
    timer_.stop();
    Finish();
}

}  // namespace host
