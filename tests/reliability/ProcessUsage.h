// What the process holds right now, for tests that look for growth.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "support/HeapUsage.h"

namespace reliability {

using support::LiveHeapBytes;

// What each open descriptor refers to, sorted ("socket:[123]", a path ...).
inline std::vector<std::string> OpenFileDescriptors() {
    std::vector<std::string> targets;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        const auto target = std::filesystem::read_symlink(entry.path(), error);
        targets.push_back(error ? std::string("?") : target.string());
    }
    std::sort(targets.begin(), targets.end());
    return targets;
}

// Runs posted events and deferred deletes, so what Qt frees later is freed
// before anything is measured.
inline void SettleEvents() {
    for (int round = 0; round < 5; ++round) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

}  // namespace reliability
