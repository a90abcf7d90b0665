/*
 * Moves one frame widget to whichever control of the window gains the focus. Each focus change
 * goes through Follow, which reparents the frame beside the control and watches that control's
 * moves and resizes; the event filter keeps the geometries equal, and painting fills the frame's
 * edge.
 */
#include "platform/FocusFrame.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>

namespace platform {

FocusFrame::FocusFrame(QWidget* window, const QColor& colour, int lineWidth)
    : QFocusFrame(window), window_(window), colour_(colour), lineWidth_(lineWidth) {
    setObjectName("focusframe");
    hide();
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { Follow(now); });
}

void FocusFrame::Follow(QWidget* focused) {
    if (target_) target_->removeEventFilter(this);
    // Focus on the window itself, in another window or nowhere leaves no target and hides the
    // frame.
    target_ = focused && focused != window_ && focused->window() == window_ && focused->parentWidget()
                  ? focused
                  : nullptr;
    if (!target_) {
        hide();
        return;
    }
    // Over the control, as a sibling: the control's own children (a grid's
    // scroll bars) cannot cover it.
    setParent(target_->parentWidget());
    setGeometry(target_->geometry());
    target_->installEventFilter(this);
    raise();
    // setParent hides a widget, so the frame must be shown again after each move.
    show();
}

bool FocusFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == target_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        setGeometry(target_->geometry());
    return false;
}

void FocusFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect r = rect();
    for (int i = 0; i < lineWidth_; ++i) {
        // Each ring lies one pixel further in: with a width of 10, the second covers columns 1 and
        // 8.
        const QRect ring = r.adjusted(i, i, -i, -i);
        painter.fillRect(ring.left(), ring.top(), ring.width(), 1, colour_);
        painter.fillRect(ring.left(), ring.bottom(), ring.width(), 1, colour_);
        painter.fillRect(ring.left(), ring.top(), 1, ring.height(), colour_);
        painter.fillRect(ring.right(), ring.top(), 1, ring.height(), colour_);
    }
}

}  // namespace platform
