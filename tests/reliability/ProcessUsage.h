// What the process holds right now, for tests that look for growth.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <cstddef>
#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime; g++ ships no header for it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace reliability {

// Bytes the heap has handed out and not taken back. Under AddressSanitizer
// its own count, which leaves blocks waiting in quarantine out.
inline size_t LiveHeapBytes() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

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
