#include "platform/CaptureClock.h"

#include <time.h>

namespace platform {

int64_t CaptureClock::WallNanos() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// The counter between two wall-clock readings, its middle taken as their
// time, so a reading's own cost does not shift it.
CaptureClock::Reading CaptureClock::Read() {
    const int64_t before = WallNanos();
    const int64_t ticks = Ticks();
    const int64_t after = WallNanos();
    return {ticks, before + (after - before) / 2};
}

CaptureClock::CaptureClock() : origin_(Read()), latest_(origin_) {}

void CaptureClock::Refresh() const {
    latest_ = Read();
    const int64_t ticks = latest_.ticks - origin_.ticks;
    const int64_t wall = latest_.wallNs - origin_.wallNs;
    // Too close to the origin to tell a rate: the times asked for lie
    // within that span, so any rate is off by less than the span.
    nsPerTick_ = ticks > 0 && wall > 0 ? static_cast<double>(wall) / static_cast<double>(ticks) : 1.0;
}

int64_t CaptureClock::WallMicros(int64_t ticks) const {
    // Only a time past the latest reading needs a new one: any time before
    // it lies between two readings already.
    if (ticks > latest_.ticks) Refresh();
    // From the nearer reading, so the error of the rate weighs least.
    const bool nearOrigin = ticks - origin_.ticks < latest_.ticks - ticks;
    const Reading& from = nearOrigin ? origin_ : latest_;
    const double offset = static_cast<double>(ticks - from.ticks) * nsPerTick_;
    const int64_t ns = from.wallNs + static_cast<int64_t>(offset);
    return ns / 1000;
}

}  // namespace platform
