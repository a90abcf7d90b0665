#include "tools/Output.h"

#include <charconv>

namespace dumptool {

Output& Output::operator<<(uint64_t n) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    buffer_.append(digits, end);
    return *this;
}

Output& Output::operator<<(int64_t n) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    buffer_.append(digits, end);
    return *this;
}

bool Output::Flush() {
    if (!buffer_.empty()) {
        if (out_) out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
        buffer_.clear();
    }
    return out_.good();
}

}  // namespace dumptool
