// Seeded random traffic for load tests: packets of 1 to 65,536 bytes, some
// as the encoders wrote them, some with bytes overwritten, some cut short
// and some plain random bytes, so valid and invalid headers mix.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "codec/PacketCodec.h"

namespace reliability {

// Builds a pool of encoded packets once, then turns random picks from it into a stream of valid,
// damaged and meaningless input. The constructor fills noise_ before templates_, because Encoded
// cuts its filler from noise_. Next copies a template or a slice of noise into out_ and does its
// damage there, so the templates stay intact. Every draw comes from the one rng_, so adding,
// removing or reordering a draw changes all that follows for a given seed.
class RandomPackets {
public:
    static constexpr size_t kMaxLength = 65536;

    explicit RandomPackets(uint64_t seed, size_t templates = 256) : rng_(seed) {
        // Twice the longest length, so even a slice of kMaxLength bytes has 65,537 possible
        // starts.
        noise_.resize(2 * kMaxLength);
        for (uint8_t& b : noise_) b = static_cast<uint8_t>(rng_());
        templates_.push_back(Encoded(kMaxLength));  // the longest packet, exactly
        while (templates_.size() < templates) templates_.push_back(Encoded(LogUniform(64)));
    }

    // The next packet; the bytes are reused by the following call.
    const std::vector<uint8_t>& Next() {
        // Of 100 kinds, 0-34 send a template whole, 35-49 overwrite bytes, 50-64 cut it short and
        // 65-99 send noise.
        const uint32_t kind = Below(100);
        const codec::Bytes& t = templates_[Below(uint32_t(templates_.size()))];
        if (kind < 35) {
            out_.assign(t.begin(), t.end());
        } else if (kind < 50) {
            out_.assign(t.begin(), t.end());
            // Mostly into the header, where a flipped byte changes the most.
            for (uint32_t n = 1 + Below(4); n > 0; --n) {
                const size_t span = Below(2) ? std::min<size_t>(out_.size(), 64) : out_.size();
                // The new byte may equal the old one, so a packet of this kind can still come out
                // unchanged.
                out_[Below(uint32_t(span))] = static_cast<uint8_t>(rng_());
            }
        } else if (kind < 65) {
            // Keeps at least one byte and drops at least one: a template of 100 bytes gives 1 to
            // 99.
            out_.assign(t.begin(), t.begin() + 1 + Below(uint32_t(t.size() - 1)));
        } else {
            // Kind 99 forces the two extreme lengths, since LogUniform hardly ever reaches
            // kMaxLength itself.
            const size_t length = kind == 99 ? (Below(2) ? 1 : kMaxLength) : LogUniform(1);
            const size_t at = Below(uint32_t(noise_.size() - length + 1));
            out_.assign(noise_.begin() + long(at), noise_.begin() + long(at + length));
        }
        return out_;
    }

private:
    // n must be at least 1: the bounds are inclusive, and n - 1 would wrap at 0.
    uint32_t Below(uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(rng_); }

    // Lengths spread evenly over orders of magnitude, from lo to kMaxLength.
    size_t LogUniform(size_t lo) {
        // lo must be above 0 for the logarithm. From 1, lengths of 1 to 16 come about as often as
        // 4,096 to 65,536.
        const double e =
            std::uniform_real_distribution<double>(std::log(double(lo)), std::log(double(kMaxLength)))(rng_);
        // Rounding in exp and the cut to an integer can turn 64 into 63, so the result is clamped.
        return std::clamp<size_t>(size_t(std::exp(e)), lo, kMaxLength);
    }

    codec::BizTable Table() {
        static const codec::FieldDef kFields[] = {
            {"error_info", codec::FieldType::Text}, {"client_id", codec::FieldType::Integer},
            {"price", codec::FieldType::Float},     {"bs", codec::FieldType::Char},
            {"password", codec::FieldType::Text},   {"cert", codec::FieldType::Raw}};
        codec::BizTable t;
        for (const codec::FieldDef& f : kFields)
            if (Below(2)) t.fields.push_back(f);
        // A table that drew no fields gets no rows; others get 0 to 3.
        for (uint32_t r = t.fields.empty() ? 0 : Below(4); r > 0; --r) {
            auto& row = t.rows.emplace_back();
            for (const codec::FieldDef& f : t.fields) {
                switch (f.type) {
                    case codec::FieldType::Integer:
                        row.push_back(std::to_string(int32_t(rng_())));
                        break;
                    case codec::FieldType::Float:
                        row.push_back(std::to_string(Below(100000)) + ".25");
                        break;
                    case codec::FieldType::Char:
                        row.push_back("B");
                        break;
                    default:
                        row.push_back(std::string(Below(24), char('a' + Below(26))));
                        break;
                }
            }
        }
        return t;
    }

    codec::BodyFormat Format() { return Below(2) ? codec::BodyFormat::Biz1 : codec::BodyFormat::Biz2; }

    // A packet of about the given length: a small body, and the rest in a
    // section of random bytes, so displaying it stays cheap.
    codec::Bytes Encoded(size_t length) {
        static const int32_t kFunctions[] = {331100, 400, 1000,      1001, codec::kFileDataFunction,
                                             0,      -1,  2147483647};
        codec::Packet p;
        // Braced initialisers run left to right, which fixes the order of these draws.
        p.header = {kFunctions[Below(8)],
                    int32_t(rng_()),
                    int32_t(Below(3)) - 1,
                    int32_t(rng_()),
                    Below(2) == 1,
                    uint8_t(rng_()),
                    uint8_t(rng_()),
                    int32_t(Below(600)),
                    int32_t(rng_()),
                    Below(4) ? "" : "rejected",
                    "grp#" + std::to_string(Below(100)),
                    int32_t(Below(9))};
        if (p.header.functionNo == codec::kFileDataFunction)
            p.body.assign(noise_.begin(), noise_.begin() + long(Below(512)));
        else
            p.body = codec::EncodeBody(Table(), Format());
        if (Below(3) == 0) p.otherBody = codec::EncodeBody(Table(), Format());
        const size_t bare = codec::EncodePacket(p).size();
        // The length is a target, not a limit: a packet already that long goes out as it is.
        if (bare >= length) return codec::EncodePacket(p);
        p.extraSections.push_back({7, 7, {}});
        // Encoding the section empty measures its framing. With 200 bare bytes, 10 of framing and
        // a length of 1,000, the fill is 790.
        const size_t overhead = codec::EncodePacket(p).size() - bare;
        if (bare + overhead >= length) return codec::EncodePacket(p);
        const size_t fill = length - bare - overhead;
        p.extraSections.back().data.assign(noise_.begin(), noise_.begin() + long(fill));
        return codec::EncodePacket(p);
    }

    std::mt19937_64 rng_;
    std::vector<uint8_t> noise_;
    std::vector<codec::Bytes> templates_;
    std::vector<uint8_t> out_;
};

}  // namespace reliability
