/*
 * Trims both ends of a text by moving two indexes inward, without copying it.
 */
#include "platform/Text.h"

namespace platform {

namespace {
// The cast keeps UTF-8 bytes from 0x80 up out, which signed char makes negative.
bool IsBlankByte(char c) { return static_cast<unsigned char>(c) <= 32; }
}  // namespace

std::string_view TrimBlanks(std::string_view text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsBlankByte(text[begin])) ++begin;
    while (end > begin && IsBlankByte(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

bool IsBlank(std::string_view text) { return TrimBlanks(text).empty(); }

}  // namespace platform
