// The header unpacker of our packet format (docs/packet-format.md).
#pragma once

#include <vector>

#include "X7CommObject.h"
#include "codec/PacketCodec.h"

class TX7CommDataUnpacker final : public IX7CommDataUnpacker {
public:
    int32_t GetFunctionNo() override { return packet_.header.functionNo; }
    int32_t GetSenderMark() override { return packet_.header.senderMark; }
    int32_t GetReturnCode() override { return packet_.header.returnCode; }
    int32_t GetPacketMark() override { return packet_.header.packetMark; }
    const uint8_t* GetBizBody() override { return packet_.body; }
    int32_t GetBizLength() override { return packet_.bodyLength; }
    int32_t GetHeaderLength() override { return packet_.headerLength; }
    bool IsResponse() override { return packet_.header.response; }
    uint8_t GetPriority() override { return packet_.header.priority; }
    uint8_t GetLanguage() override { return packet_.header.language; }
    int32_t GetLivingTime() override { return packet_.header.livingTime; }
    int32_t GetErrorNo() override { return packet_.header.errorNo; }
    std::string GetErrorInfo() override { return packet_.header.errorInfo; }
    std::string GetARInfo() override { return packet_.header.arInfo; }
    int32_t GetSystemNo() override { return packet_.header.systemNo; }
    // Copies the bytes first, so data may point anywhere, also into memory
    // this unpacker handed out. False, with every getter neutral (0, empty
    // text, null body), when the bytes are not one well-formed packet.
    bool Unpack(const void* data, int32_t len) override;
    // The section tagged (first, second), e.g. the other body at (54, 82);
    // null with len 0 when there is none or it is empty. Never throws.
    const uint8_t* GetOtherBody(int32_t& len, int32_t first, int32_t second) override;

private:
    std::vector<uint8_t> bytes_;   // our copy of the last packet
    codec::DecodedPacket packet_;  // points into bytes_; neutral after a failure
};
