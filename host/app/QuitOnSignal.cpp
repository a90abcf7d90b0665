/*
 * Turns SIGINT and SIGTERM into a callback on the event loop: the handler writes the signal number
 * to a pipe, and a socket notifier on the read end drains it and calls back.
 */
#include "host/app/QuitOnSignal.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <csignal>

namespace host {

namespace {

int signalPipe[2] = {-1, -1};

// Only async-signal-safe work here: one byte down the pipe.
void OnSignal(int signo) {
    const unsigned char byte = static_cast<unsigned char>(signo);
    const ssize_t written = write(signalPipe[1], &byte, 1);
    (void)written;
}

}  // namespace

void QuitOnSignals(QObject* context, std::function<void(int)> onSignal) {
    // The pipe must exist before the handlers go in. It is non-blocking so that a full pipe cannot
    // stall the handler and draining stops when it is empty.
    if (signalPipe[0] < 0 && pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [onSignal = std::move(onSignal)] {
        unsigned char byte = 0;
        int last = 0;
        while (read(signalPipe[0], &byte, 1) == 1) last = byte;
        if (last) onSignal(last);
    });
    struct sigaction action {};
    action.sa_handler = &OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

}  // namespace host
