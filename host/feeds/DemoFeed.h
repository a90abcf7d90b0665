// The demo feed: DemoTraffic paced at a rate, optionally for a count.
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <optional>

#include "host/feeds/DemoTraffic.h"
#include "host/feeds/Feed.h"

namespace host {

class DemoFeed final : public Feed {
    Q_OBJECT

public:
    static constexpr int kDefaultRate = 20;
    static constexpr int kMaxRate = 100000;

    // rate: packets per second; count: stop after that many (none: run on).
    DemoFeed(uint64_t seed, int rate, std::optional<uint64_t> count, Sink sink, QObject* parent = nullptr);

    void Start() override;
    void SetPaused(bool paused) override;
    bool Finished() const override { return done_; }

private:
    void Tick();
    void Resume();
    void Done();

    DemoTraffic traffic_;
    int rate_;
    std::optional<uint64_t> count_;
    QTimer timer_;
    QElapsedTimer clock_;
    uint64_t sentAtResume_ = 0;
    bool started_ = false;
    bool paused_ = false;
    bool done_ = false;
};

}  // namespace host
