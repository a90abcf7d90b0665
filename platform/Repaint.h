// "Repaint at once": a visible window runs its paint handler synchronously
// and then draws what changed before returning; a hidden window is not
// painted.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace platform {

// Drawing only the widgets the handler marked dirty, rather than the whole
// window, keeps the unchanged panels, buttons and captions out of it.
template <class PaintHandler>
void RepaintNow(QWidget* window, PaintHandler&& paint) {
    if (!window || !window->isVisible()) return;
    paint();
    QCoreApplication::sendPostedEvents(window->window(), QEvent::UpdateRequest);
}

}  // namespace platform
