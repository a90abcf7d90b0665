// --stats: per function number the packets, bytes, requests, responses and
// errors (an error number other than 0, or a packet that does not decode).
#pragma once

#include <cstdint>
#include <map>
#include <optional>

#include "tools/DecodedEntry.h"
#include "tools/Options.h"
#include "tools/Output.h"

namespace dumptool {

struct FunctionStats {
    uint64_t packets = 0;
    uint64_t bytes = 0;
    uint64_t requests = 0;
    uint64_t responses = 0;
    uint64_t errors = 0;
};

class Stats {
public:
    // entry decoded with its bodies.
    void Add(const DecodedEntry& entry);
    // Sorted by packets, most first (ties by function number); the packets
    // without a header last. text for text and list, csv for both CSV
    // formats, JSON Lines for json.
    void Write(Output& out, Format format) const;

private:
    std::map<int32_t, FunctionStats> byFunction_;
    FunctionStats undecoded_;  // packets whose header does not decode
};

}  // namespace dumptool
