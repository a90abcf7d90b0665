#include "host/services/CommChannel.h"

#include <QMetaObject>
#include <QThread>
#include <limits>

namespace host {

namespace {
// Packets per event-loop turn, so a burst does not freeze the window.
constexpr int kBatch = 256;
}

CommChannel::CommChannel(QObject* parent) : QObject(parent) {}

void CommChannel::SetPacketCallback(PacketCallback callback, int32_t tag) {
    callback_ = callback;
    tag_ = tag;
    if (!callback_ && !queue_.empty()) {
        queue_.clear();
        emit drained();
    }
}

void CommChannel::Submit(Bytes packet) {
    if (packet.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return;
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this, p = std::move(packet)]() mutable { Enqueue(std::move(p)); },
            Qt::QueuedConnection);
        return;
    }
    Enqueue(std::move(packet));
}

void CommChannel::Enqueue(Bytes packet) {
    queue_.push_back(std::move(packet));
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
        ++delivered_;
        callback_(packet.data(), static_cast<int32_t>(packet.size()), tag_);
    }
    draining_ = false;
    if (!callback_) queue_.clear();
    if (queue_.empty())
        emit drained();
    else
        Schedule();
}

}  // namespace host
