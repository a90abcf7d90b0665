#include "platform/FramePacer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace platform {

FramePacer::FramePacer(QWidget* window) : QObject(window), window_(window) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &FramePacer::DrawHeld);
    window_->installEventFilter(this);
}

int FramePacer::IntervalMs() const {
    const QScreen* screen = window_->screen();
    const double rate = screen ? screen->refreshRate() : 60.0;
    // A screen that reports nothing sensible is taken as 60 Hz.
    const double hz = (rate >= 20 && rate <= 500) ? rate : 60.0;
    return std::max(1, static_cast<int>(std::lround(1000.0 / hz)));
}

bool FramePacer::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_ || event->type() != QEvent::UpdateRequest || drawing_) return false;
    const int interval = IntervalMs();
    const qint64 since = sinceFrame_.isValid() ? sinceFrame_.elapsed() : interval;
    if (since >= interval) {
        sinceFrame_.start();
        return false;
    }
    // The widgets stay dirty and the toolkit asks no more until it has
    // drawn them, so holding this one request holds the frame.
    if (!held_) {
        held_ = true;
        timer_.start(static_cast<int>(interval - since));
    }
    return true;
}

void FramePacer::DrawHeld() {
    if (!held_) return;
    held_ = false;
    sinceFrame_.start();
    drawing_ = true;
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(window_, &request);
    drawing_ = false;
}

}  // namespace platform
