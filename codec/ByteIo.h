// Bounds-checked big-endian reading and writing for the packet and body
// codecs. Internal to the codec; every read reports whether the bytes were
// there, so a decoder can give up on the first short read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace codec::io {

class Reader {
public:
    Reader(const uint8_t* data, size_t length) : data_(data), length_(data ? length : 0) {}

    size_t Offset() const { return pos_; }
    size_t Remaining() const { return length_ - pos_; }
    bool AtEnd() const { return pos_ == length_; }
    const uint8_t* Here() const { return data_ + pos_; }

    bool U8(uint8_t& v) {
        if (Remaining() < 1) return false;
        v = data_[pos_++];
        return true;
    }
    bool U16(uint16_t& v) {
        uint64_t x;
        if (!Unsigned(2, x)) return false;
        v = static_cast<uint16_t>(x);
        return true;
    }
    bool U32(uint32_t& v) {
        uint64_t x;
        if (!Unsigned(4, x)) return false;
        v = static_cast<uint32_t>(x);
        return true;
    }
    bool I32(int32_t& v) {
        uint32_t x;
        if (!U32(x)) return false;
        v = static_cast<int32_t>(x);
        return true;
    }
    bool U64(uint64_t& v) { return Unsigned(8, v); }

    // A view of the next n bytes; false when fewer remain.
    bool Take(size_t n, const uint8_t*& out) {
        if (Remaining() < n) return false;
        out = data_ + pos_;
        pos_ += n;
        return true;
    }
    bool Skip(size_t n) {
        const uint8_t* ignored;
        return Take(n, ignored);
    }

    // Unsigned LEB128 of at most five bytes holding a 32-bit value.
    bool Varint(uint32_t& v) {
        uint64_t x = 0;
        for (int i = 0; i < 5; ++i) {
            uint8_t b;
            if (!U8(b)) return false;
            x |= static_cast<uint64_t>(b & 0x7F) << (7 * i);
            if (!(b & 0x80)) {
                if (x > UINT32_MAX) return false;
                v = static_cast<uint32_t>(x);
                return true;
            }
        }
        return false;
    }

private:
    bool Unsigned(size_t n, uint64_t& v) {
        if (Remaining() < n) return false;
        uint64_t x = 0;
        for (size_t i = 0; i < n; ++i) x = (x << 8) | data_[pos_ + i];
        pos_ += n;
        v = x;
        return true;
    }

    const uint8_t* data_;
    size_t length_;
    size_t pos_ = 0;
};

class Writer {
public:
    explicit Writer(std::vector<uint8_t>& out) : out_(out) {}

    void U8(uint8_t v) { out_.push_back(v); }
    void U16(uint16_t v) { Unsigned(v, 2); }
    void U32(uint32_t v) { Unsigned(v, 4); }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void U64(uint64_t v) { Unsigned(v, 8); }
    void Bytes(const void* data, size_t n) {
        const auto* p = static_cast<const uint8_t*>(data);
        out_.insert(out_.end(), p, p + n);
    }
    void Bytes(std::string_view s) { Bytes(s.data(), s.size()); }
    void Varint(uint32_t v) {
        while (v >= 0x80) {
            out_.push_back(static_cast<uint8_t>(v | 0x80));
            v >>= 7;
        }
        out_.push_back(static_cast<uint8_t>(v));
    }

private:
    void Unsigned(uint64_t v, size_t n) {
        for (size_t i = n; i-- > 0;) out_.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }

    std::vector<uint8_t>& out_;
};

// Reads a big-endian 64-bit value from 8 bytes known to be there.
inline uint64_t LoadU64(const uint8_t* p) {
    uint64_t x = 0;
    for (int i = 0; i < 8; ++i) x = (x << 8) | p[i];
    return x;
}

}  // namespace codec::io
