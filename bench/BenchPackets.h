// Packets of the reference format for the benchmarks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "codec/PacketCodec.h"

namespace bench {

// A well-formed packet of exactly size bytes (at least 128), function
// number functionNo, with a small main body.
codec::Bytes SizedPacket(size_t size, int32_t functionNo);

// A body of rows x fields in the given format: order-entry style fields
// (texts, integers, floats, one char, one password), values varying by row
// and, from one seed to another, by packet.
codec::Bytes TableBody(int rows, int fields, codec::BodyFormat format, int seed = 0);

// A packet carrying TableBody(rows, fields, format, seed) as its main body.
codec::Bytes TablePacket(int rows, int fields, codec::BodyFormat format, int32_t functionNo, int seed = 0);

// Copies of one packet at every 64-byte step of a 4 KiB page, handed out
// in turn. Copying a packet costs up to twice as much when its source and
// its destination lie at nearly the same offset in their pages (the
// processor takes the loads for reloads of the stores just made), and a
// store that recycles one freed block copies to the same place each time:
// from a single source, a process draws one offset for the whole run, and
// a figure and its baseline draw different ones. From all offsets in turn,
// both pay the average, as packets from a host's fresh buffers do.
class SpreadPacket {
public:
    explicit SpreadPacket(const codec::Bytes& packet);
    const uint8_t* Next() {
        const uint8_t* at = buffer_.data() + start_ + next_ * kStride;
        next_ = (next_ + 1) % kCopies;
        return at;
    }
    size_t Size() const { return size_; }

private:
    static constexpr size_t kCopies = 64;
    static constexpr size_t kStride = 4096 + 64;
    std::vector<uint8_t> buffer_;
    size_t size_;
    size_t start_ = 0;  // where the first page begins in buffer_
    size_t next_ = 0;
};

}  // namespace bench
