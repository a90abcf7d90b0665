// Draws a window at most once per refresh of its screen. Widgets mark what
// changed dirty as usual (update()), and the toolkit asks the window to draw
// it all with one update request per event-loop turn. The pacer lets that
// request through at once when the last frame is at least one refresh
// interval old, and otherwise holds it until the interval is over: a burst
// of records, however long, costs one frame per refresh, and its newest
// record is on screen one interval after the burst at the latest.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class QWidget;

namespace platform {

class FramePacer final : public QObject {
    Q_OBJECT

public:
    // Paces window, whose child it becomes.
    explicit FramePacer(QWidget* window);

    // A frame is held back until the interval is over.
    bool FrameHeld() const { return held_; }
    int IntervalMs() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void DrawHeld();

    QWidget* window_;
    QElapsedTimer sinceFrame_;
    QTimer timer_;
    bool held_ = false;
    bool drawing_ = false;
};

}  // namespace platform
