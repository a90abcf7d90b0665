// Packets of the reference format for the benchmarks.
#pragma once

#include <cstddef>
#include <cstdint>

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

}  // namespace bench
