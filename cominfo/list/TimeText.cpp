#include "cominfo/list/TimeText.h"

#include <time.h>

#include <cstdio>

namespace recordlist {

namespace {

// The local time of the second asked for last: records come in order, many
// within one second, and the time zone lookup is the dear part.
struct LocalSecond {
    int64_t second = INT64_MIN;
    tm local{};
};

}  // namespace

std::string TimeText(int64_t micros) {
    thread_local LocalSecond last;
    int64_t second = micros / 1'000'000;
    int64_t rest = micros % 1'000'000;
    if (rest < 0) {
        rest += 1'000'000;
        --second;
    }
    if (second != last.second) {
        const auto t = static_cast<time_t>(second);
        if (!localtime_r(&t, &last.local)) last.local = tm{};
        last.second = second;
    }
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", last.local.tm_hour, last.local.tm_min,
                  last.local.tm_sec, static_cast<int>(rest / 1000));
    return text;
}

}  // namespace recordlist
