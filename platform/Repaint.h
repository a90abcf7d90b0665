// "Repaint at once": a visible window runs its paint handler synchronously
// and then redraws; a hidden window is not painted.
#pragma once

#include <QWidget>

namespace platform {

template <class PaintHandler>
void RepaintNow(QWidget* window, PaintHandler&& paint) {
    if (!window || !window->isVisible()) return;
    paint();
    window->repaint();
}

}  // namespace platform
