#include "host/services/CommChannel.h"

#include <QMetaObject>
#include <QThread>
#include <algorithm>
#include <limits>

namespace host {

namespace {
// Packets per event-loop turn, so a burst does not freeze the window.
constexpr int kBatch = 256;
}  // namespace

CommChannel::CommChannel(QObject* parent) : QObject(parent) {}

void CommChannel::SetPacketCallback(PacketCallback callback, int32_t tag) {
    callback_ = callback;
    tag_ = tag;
    if (!callback_ && !queue_.empty()) {
        Clear();
        emit drained();
    }
}

void CommChannel::Submit(Bytes packet) {
    if (packet.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return;
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this, p = std::move(packet)]() mutable { Enqueue(std::move(p)); }, Qt::QueuedConnection);
        return;
    }
    Enqueue(std::move(packet));
}

void CommChannel::SetLimits(Limits limits) {
    limits_.packets = std::max<size_t>(limits.packets, 1);
    limits_.bytes = std::max<size_t>(limits.bytes, 1);
    if (!HasRoom()) wasFull_ = true;
    CheckRoom();
}

void CommChannel::Enqueue(Bytes packet) {
    bytes_ += packet.size();
    queue_.push_back(std::move(packet));
    if (!HasRoom()) wasFull_ = true;
    Schedule();
}

void CommChannel::Schedule() {
    if (scheduled_) return;
    scheduled_ = true;
    QMetaObject::invokeMethod(this, &CommChannel::Drain, Qt::QueuedConnection);
}

void CommChannel::Drain() {
    scheduled_ = false;
    // A callback that spins the event loop must not start a second loop
    // here; the outer one carries on when the callback returns.
    if (draining_) return;
    draining_ = true;
    for (int n = 0; n < kBatch && callback_ && !queue_.empty(); ++n) {
        const Bytes packet = std::move(queue_.front());
        queue_.pop_front();
        bytes_ -= packet.size();
        ++delivered_;
        callback_(packet.data(), static_cast<int32_t>(packet.size()), tag_);
    }
    draining_ = false;
    if (!callback_) Clear();
    CheckRoom();
    if (queue_.empty())
        emit drained();
    else
        Schedule();
}

void CommChannel::Clear() {
    queue_.clear();
    bytes_ = 0;
    CheckRoom();
}

// Half the limits, so producers resume in bursts rather than one packet at
// a time.
void CommChannel::CheckRoom() {
    if (!wasFull_ || queue_.size() > limits_.packets / 2 || bytes_ > limits_.bytes / 2) return;
    wasFull_ = false;
    emit roomAvailable();
}

}  // namespace host
