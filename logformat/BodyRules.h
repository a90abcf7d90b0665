// Which unpacker reads a body, and which packets carry no table at all: the
// log window, commlog-dump and the reference codec decide these alike.
#pragma once

#include <cstdint>

namespace logformat {

// A body whose first byte lies in 0x21..0x2F is read by the Biz2 unpacker,
// any other body by the Biz1 unpacker.
constexpr bool ReadsAsBiz2(uint8_t firstByte) { return firstByte >= 0x21 && firstByte <= 0x2F; }

// Packets of this function number carry the bytes of a file as their body:
// they show one field, kFileSizeField, holding the body's length.
constexpr int32_t kFileDataFunction = 9999;
constexpr const char* kFileSizeField = "FileSize";

// The tag the header unpacker is asked for to find a packet's other body.
constexpr uint16_t kOtherBodyFirst = 54;
constexpr uint16_t kOtherBodySecond = 82;

}  // namespace logformat
