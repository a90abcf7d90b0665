// The packets a random sequence may deliver, with what the window must show
// for each. The same table feeds the scripted unpackers and the model, so a
// command only names a packet by its place in the table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/ScriptableUnpackers.h"

namespace stateful {

struct FieldSpec {
    std::string name;
    char type = 'S';
    int32_t rawLength = 0;
    bool masked = false;  // what the window must show: "******"
};

struct BodySpec {
    std::vector<FieldSpec> fields;
    std::vector<std::vector<std::string>> rows;
    std::string errorInfo;
    bool throwOnOpen = false;
    int throwAtRow = -1;  // every value of this row (from 0) throws
};

struct PacketSpec {
    fake::ScriptedPacket header;  // body bytes filled in by the catalogue
    int body = -1;                // index into Bodies(), or none
    uint8_t bodyFirstByte = 0;
    int other = -1;
    uint8_t otherFirstByte = 0;
    std::string arGroup, arId;  // the two labels the AR text splits into
};

const std::vector<BodySpec>& Bodies();
const std::vector<PacketSpec>& Packets();

// The header an unpacker answers for bytes it does not know.
const PacketSpec& UnknownPacket();

// Registers every body and packet in the script, in table order, and
// answers the bytes of each packet; the same for every fresh script.
std::vector<std::vector<uint8_t>> Register(fake::Script& script);

// The bytes of packet i, as Register answers them.
const std::vector<uint8_t>& PacketBytes(int i);

// Length in bytes of a body as the scripted header unpacker hands it out.
inline constexpr int32_t kBodyBytes = 5;

}  // namespace stateful
