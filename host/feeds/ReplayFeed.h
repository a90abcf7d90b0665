// The replay feed: the packets of a dump file, in file order.
#pragma once

#include <QTimer>
#include <memory>
#include <string>

#include "host/feeds/Feed.h"
#include "logformat/DumpFormat.h"

namespace host {

class ReplayFeed final : public Feed {
    Q_OBJECT

public:
    ReplayFeed(std::string path, Sink sink, QObject* parent = nullptr);
    ~ReplayFeed() override;

    // Opens the file; false with a message when it cannot be read.
    bool Open(std::string& error);

    void Start() override;
    void SetPaused(bool paused) override;
    bool Finished() const override { return done_; }
    void RoomAgain() override;

private:
    void Tick();
    void Done();

    std::string path_;
    std::unique_ptr<logformat::FileReader> reader_;
    QTimer timer_;
    bool started_ = false;
    bool paused_ = false;
    bool held_ = false;  // the receiver had no room
    bool done_ = false;
};

}  // namespace host
