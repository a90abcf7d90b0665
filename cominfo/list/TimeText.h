// The time of capture as the list shows it and its filter compares it:
// local time, "HH:MM:SS.mmm".
#pragma once

#include <cstdint>
#include <string>

namespace recordlist {

// micros: microseconds since the epoch.
std::string TimeText(int64_t micros);

}  // namespace recordlist
