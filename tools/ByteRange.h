// A run of an entry's bytes, by offset from the entry's first packet byte.
#pragma once

#include <cstddef>

namespace dumptool {

struct ByteRange {
    size_t offset = 0;
    size_t length = 0;

    size_t End() const { return offset + length; }
    bool operator==(const ByteRange&) const = default;
};

}  // namespace dumptool
