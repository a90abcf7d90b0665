/*
 * Decodes a packet over a private copy of its bytes; the pointers handed out lead into that copy
 * and last until the next Unpack.
 */
#include "codec/TX7CommDataUnpacker.h"

bool TX7CommDataUnpacker::Unpack(const void* data, int32_t len) {
    // A fresh copy before the old one goes: data may point into it.
    std::vector<uint8_t> copy;
    if (data && len > 0) {
        const auto* p = static_cast<const uint8_t*>(data);
        copy.assign(p, p + len);
    }
    bytes_.swap(copy);
    std::optional<codec::DecodedPacket> decoded = codec::DecodePacket(bytes_.data(), bytes_.size());
    if (!decoded) {
        // Reset along with the bytes, since its body and section pointers lead into the copy just
        // replaced.
        packet_ = codec::DecodedPacket();
        bytes_.clear();
        return false;
    }
    packet_ = std::move(*decoded);
    return true;
}

const uint8_t* TX7CommDataUnpacker::GetOtherBody(int32_t& len, int32_t first, int32_t second) {
    const codec::SectionView* s = packet_.FindSection(first, second);
    len = s ? s->length : 0;
    return s ? s->data : nullptr;
}
