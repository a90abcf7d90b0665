// "X7Comm": hands the feeds' packets to the one registered callback, on the
// GUI thread, through the event loop.
#pragma once

#include <QObject>
#include <cstdint>
#include <deque>
#include <vector>

#include "X7CommObject.h"

namespace host {

class CommChannel final : public QObject, public IX7Comm {
    Q_OBJECT

public:
    using Bytes = std::vector<uint8_t>;

    // Lives on, and delivers on, the thread that creates it: the GUI thread.
    explicit CommChannel(QObject* parent = nullptr);

    // Null unregisters; what was queued and not yet delivered is dropped, and
    // a delivery loop under way stops before its next packet.
    void SetPacketCallback(PacketCallback callback, int32_t tag) override;

    // Queues a packet for delivery; safe from any thread. Packets reach the
    // callback in the order submitted from one thread.
    void Submit(Bytes packet);

    bool HasCallback() const { return callback_ != nullptr; }
    size_t Pending() const { return queue_.size(); }
    uint64_t Delivered() const { return delivered_; }

signals:
    // Every queued packet has been handed over (or dropped).
    void drained();

private:
    void Enqueue(Bytes packet);
    void Schedule();
    void Drain();

    PacketCallback callback_ = nullptr;
    int32_t tag_ = 0;
    std::deque<Bytes> queue_;
    uint64_t delivered_ = 0;
    bool scheduled_ = false;
    bool draining_ = false;
};

}  // namespace host
