// "Repaint at once", as the window's state goes: a visible window runs its
// paint handler synchronously, so labels, counter and grid hold the record
// before the caller returns; a hidden window is not painted. The pixels
// follow through the toolkit's coalesced update: the handler marks what it
// changed dirty, and the window's FramePacer draws it once per refresh,
// however many repaints come before.
#pragma once

#include <QWidget>

namespace platform {

template <class PaintHandler>
void RepaintNow(QWidget* window, PaintHandler&& paint) {
    if (!window || !window->isVisible()) return;
    paint();
}

}  // namespace platform
