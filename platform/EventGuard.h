// The toolkit's standard error handling, which Qt lacks: an exception that
// escapes an event handler is shown in an error box and the program goes on.
#pragma once

#include <exception>
#include <utility>

class QWidget;

namespace platform {

void ReportHandlerException(QWidget* owner, const char* what);

template <class Handler>
void Guarded(QWidget* owner, Handler&& handler) noexcept {
    try {
        std::forward<Handler>(handler)();
    } catch (const std::exception& e) {
        ReportHandlerException(owner, e.what());
    } catch (...) {
        ReportHandlerException(owner, "unknown error");
    }
}

}  // namespace platform
