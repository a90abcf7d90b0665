// A source of packets driven by the event loop.
#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace host {

class Feed : public QObject {
    Q_OBJECT

public:
    using Bytes = std::vector<uint8_t>;
    using Sink = std::function<void(Bytes packet)>;
    // Where a feed says what went wrong while it runs (stderr by default).
    using Reporter = std::function<void(const std::string& message)>;
    // Whether the receiver takes another packet now.
    using Room = std::function<bool()>;

    explicit Feed(Sink sink, QObject* parent = nullptr);

    // Starts delivering; nothing is delivered before.
    virtual void Start() = 0;
    // A paused feed delivers nothing until resumed.
    virtual void SetPaused(bool paused) = 0;
    // Everything the feed will ever deliver has been delivered.
    virtual bool Finished() const = 0;

    bool Failed() const { return !error_.empty(); }
    const std::string& Error() const { return error_; }
    uint64_t Sent() const { return sent_; }

    void SetReporter(Reporter reporter) { report_ = std::move(reporter); }
    // A feed asks room() before each packet and, on false, holds back until
    // RoomAgain(); without one the receiver always has room.
    void SetRoom(Room room) { room_ = std::move(room); }

public slots:
    // The receiver has room again: a held-back feed goes on. Feeds that
    // look again on their own timer need nothing here.
    virtual void RoomAgain() {}

signals:
    void finished();

protected:
    bool HasRoom() const { return !room_ || room_(); }
    void Deliver(Bytes packet);
    void Report(const std::string& message) const;
    // Records and reports the error that ends the feed; the feed still
    // calls Finish.
    void Fail(const std::string& error);
    // Emits finished; call once, after Finished() answers true.
    void Finish();

private:
    Sink sink_;
    Reporter report_;
    Room room_;
    std::string error_;
    uint64_t sent_ = 0;
};

}  // namespace host
