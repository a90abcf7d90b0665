// SIGINT and SIGTERM end the event loop instead of the process, so that
// Ctrl+C still gets the orderly shut-down (Uninit before dlclose).
#pragma once

#include <functional>

class QObject;

namespace host {

// Installs the handlers; onSignal(signo) runs later on the GUI thread.
// The notifier lives as a child of context.
void QuitOnSignals(QObject* context, std::function<void(int signo)> onSignal);

}  // namespace host
