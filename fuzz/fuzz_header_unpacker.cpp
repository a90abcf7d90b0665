// The header unpacker on any bytes: no out-of-bounds read, neutral getters
// after a failed unpack, and agreement with the codec, whose re-encoding of
// a decoded packet must decode to the same packet.
#include <climits>
#include <cstdint>
#include <memory>
#include <stdexcept>

#include "FuzzCheck.h"
#include "X7CommObject.h"
#include "codec/PacketCodec.h"
#include "codec/Unpackers.h"

namespace {

// Reads every byte, so ASan sees a pointer or length that is off.
uint32_t Touch(const uint8_t* p, int32_t len) {
    FUZZ_REQUIRE(len >= 0);
    FUZZ_REQUIRE((p == nullptr) == (len == 0));
    uint32_t sum = 0;
    for (int32_t i = 0; i < len; ++i) sum += p[i];
    return sum;
}

void CheckNeutral(IX7CommDataUnpacker& u) {
    int32_t len = -1;
    FUZZ_REQUIRE(u.GetFunctionNo() == 0 && u.GetSenderMark() == 0 && u.GetReturnCode() == 0 &&
                 u.GetPacketMark() == 0 && u.GetBizBody() == nullptr && u.GetBizLength() == 0 &&
                 u.GetHeaderLength() == 0 && !u.IsResponse() && u.GetPriority() == 0 &&
                 u.GetLanguage() == 0 && u.GetLivingTime() == 0 && u.GetErrorNo() == 0 &&
                 u.GetErrorInfo().empty() && u.GetARInfo().empty() && u.GetSystemNo() == 0);
    FUZZ_REQUIRE(u.GetOtherBody(len, 54, 82) == nullptr && len == 0);
}

void CheckReencoding(const codec::DecodedPacket& d) {
    codec::Packet p = codec::ToPacket(d);
    codec::Bytes again;
    try {
        again = codec::EncodePacket(p);
    } catch (const std::invalid_argument&) {
        return;  // duplicate section tags: valid to read, refused to write
    }
    auto d2 = codec::DecodePacket(again.data(), again.size());
    FUZZ_REQUIRE(d2.has_value());
    FUZZ_REQUIRE(codec::ToPacket(*d2) == p);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::unique_ptr<IX7CommDataUnpacker> u(
        static_cast<IX7CommDataUnpacker*>(CreateUnpacker("TX7CommDataUnpacker")));
    if (size > INT32_MAX) return 0;

    const bool ok = u->Unpack(data, static_cast<int32_t>(size));
    auto decoded = codec::DecodePacket(data, size);
    FUZZ_REQUIRE(ok == decoded.has_value());
    if (!ok) {
        CheckNeutral(*u);
        return 0;
    }

    volatile uint32_t sink = 0;
    sink = sink + Touch(u->GetBizBody(), u->GetBizLength());
    FUZZ_REQUIRE(u->GetHeaderLength() >= 50 && u->GetHeaderLength() + 4 + u->GetBizLength() <= int32_t(size));
    FUZZ_REQUIRE(u->GetFunctionNo() == decoded->header.functionNo &&
                 u->GetARInfo() == decoded->header.arInfo && u->GetErrorInfo() == decoded->header.errorInfo);
    for (int32_t first : {54, 82, 0, 65535, -1, 65536 + 54}) {
        for (int32_t second : {82, 54, 0, 65535}) {
            int32_t len = -1;
            const uint8_t* p = u->GetOtherBody(len, first, second);
            sink = sink + Touch(p, len);
        }
    }
    if (!decoded->sections.empty()) {
        const codec::SectionView& s = decoded->sections.front();
        int32_t len = -1;
        sink = sink + Touch(u->GetOtherBody(len, s.first, s.second), len);
        // The first section answers for its tag unless it is empty.
        FUZZ_REQUIRE(s.length == 0 || len == s.length);
    }
    CheckReencoding(*decoded);
    return 0;
}
