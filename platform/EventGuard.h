// The toolkit's standard error handling, which Qt lacks: an exception that
// escapes an event handler is shown in an error box and the program goes on.
#pragma once

#include <QPointer>
#include <QWidget>
#include <exception>
#include <utility>

namespace platform {

void ReportHandlerException(QWidget* owner, const char* what);

// The handler may run event loops (boxes, dialogs) in which the owner is
// freed; the error is then shown without an owner.
template <class Handler>
void Guarded(QWidget* owner, Handler&& handler) noexcept {
    const QPointer<QWidget> alive(owner);
    try {
        std::forward<Handler>(handler)();
    } catch (const std::exception& e) {
        ReportHandlerException(alive.data(), e.what());
    } catch (...) {
        ReportHandlerException(alive.data(), "unknown error");
    }
}

}  // namespace platform
