/*
 * Formats numbers straight into the buffer and hands the buffer to the stream.
 */
#include "tools/Output.h"

#include <charconv>

namespace dumptool {

Output& Output::operator<<(uint64_t n) {
    // The longest values of either type take 20 characters.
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

void Output::WriteOut() {
    if (buffer_.empty()) return;
    // After a failure the text is dropped, so the buffer cannot grow without end.
    if (out_) out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    buffer_.clear();
}

bool Output::Flush() {
    WriteOut();
    out_.flush();
    return out_.good();
}

}  // namespace dumptool
