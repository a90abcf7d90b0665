// "X7Comm": hands the feeds' packets to the one registered callback, on the
// GUI thread, through the event loop.
#pragma once

#include <QObject>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "X7CommObject.h"

namespace host {

class CommChannel final : public QObject, public IX7Comm {
    Q_OBJECT

public:
    using Bytes = std::vector<uint8_t>;

    // How much the queue holds before it counts as full. A full queue still
    // takes what is submitted (nothing accepted is dropped): producers ask
    // HasRoom() first and wait for roomAvailable(), so the queue stays within
    // a limit plus the one packet that crossed it.
    struct Limits {
        size_t packets = 10000;
        size_t bytes = size_t{32} << 20;
    };

    // Lives on, and delivers on, the thread that creates it: the GUI thread.
    explicit CommChannel(QObject* parent = nullptr);

    // Null unregisters; what was queued and not yet delivered is dropped, and
    // a delivery loop under way stops before its next packet.
    void SetPacketCallback(PacketCallback callback, int32_t tag) override;

    // Queues a packet for delivery; safe from any thread. Packets reach the
    // callback in the order submitted from one thread.
    void Submit(Bytes packet);

    void SetLimits(Limits limits);
    const Limits& GetLimits() const { return limits_; }
    // Below both limits. GUI thread only.
    bool HasRoom() const { return queue_.size() < limits_.packets && bytes_ < limits_.bytes; }

    bool HasCallback() const { return callback_ != nullptr; }
    size_t Pending() const { return queue_.size(); }
    size_t PendingBytes() const { return bytes_; }
    uint64_t Delivered() const { return delivered_; }

signals:
    // Every queued packet has been handed over (or dropped).
    void drained();
    // The queue was full and has come down to half its limits.
    void roomAvailable();

private:
    void Enqueue(Bytes packet);
    void Schedule();
    void Drain();
    void Clear();
    void CheckRoom();

    PacketCallback callback_ = nullptr;
    int32_t tag_ = 0;
    Limits limits_;
    std::deque<Bytes> queue_;
    size_t bytes_ = 0;
    bool wasFull_ = false;
    uint64_t delivered_ = 0;
    bool scheduled_ = false;
    bool draining_ = false;
};

}  // namespace host
