// The toolkit's standard error handling, which Qt lacks: an exception that
// escapes an event handler is shown in an error box and the program goes on.
#pragma once

#include <QPointer>
#include <QWidget>
#include <exception>
#include <utility>

#include "platform/OutsideWorld.h"

namespace platform {

// Shows what in an error box of world's.
void ReportHandlerException(OutsideWorld& world, QWidget* owner, const char* what);

// The handler may run event loops (boxes, dialogs) in which the owner is
// freed; the error is then shown without an owner. The world outlives the
// owner, so it is still there to show it.
template <class Handler>
void Guarded(OutsideWorld& world, QWidget* owner, Handler&& handler) noexcept {
    const QPointer<QWidget> alive(owner);
    try {
        std::forward<Handler>(handler)();
    } catch (const std::exception& e) {
        ReportHandlerException(world, alive.data(), e.what());
    } catch (...) {
        ReportHandlerException(world, alive.data(), "unknown error");
    }
}

}  // namespace platform
