// The time of capture. Capture reads a cycle counter (a few nanoseconds,
// where the wall clock takes some forty); the counter turns into wall-clock
// time only when a time is shown, between the two wall-clock readings that
// bracket it: the clock's own from its construction, and one taken then.
#pragma once

#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace platform {

class CaptureClock {
public:
    CaptureClock();

    // Now, in the counter's ticks.
    static int64_t Ticks() {
#if defined(__x86_64__) || defined(__i386__)
        return static_cast<int64_t>(__rdtsc());
#else
        return WallNanos();
#endif
    }

    // Microseconds since the epoch, wall clock, of a tick count taken since
    // this clock was made.
    int64_t WallMicros(int64_t ticks) const;

    static int64_t WallNanos();

private:
    // A tick count and the wall clock read next to it.
    struct Reading {
        int64_t ticks = 0;
        int64_t wallNs = 0;
    };
    static Reading Read();
    void Refresh() const;

    Reading origin_;
    // The latest reading and the wall-clock nanoseconds per tick since the
    // origin, refreshed when a time asked for lies beyond the reading.
    mutable Reading latest_;
    mutable double nsPerTick_ = 1.0;
};

}  // namespace platform
