#include "logformat/DumpFormat.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace logformat {

namespace {

std::string Where(uint64_t index, uint64_t offset) {
    return "entry " + std::to_string(index) + " at offset " + std::to_string(offset) + ": ";
}

std::string Hex2(uint8_t byte) {
    static const char digits[] = "0123456789ABCDEF";
    return std::string("0x") + digits[byte >> 4] + digits[byte & 0x0F];
}

}  // namespace

namespace message {

std::string BadTag(uint64_t index, uint64_t offset, uint8_t tag) {
    return Where(index, offset) + "tag " + Hex2(tag) + ", expected " + Hex2(kEntryTag);
}

std::string TooLong(uint64_t index, uint64_t offset, uint32_t length, uint32_t limit) {
    return Where(index, offset) + "length " + std::to_string(length) + " exceeds the limit of " +
           std::to_string(limit) + " bytes";
}

std::string TornHeader(uint64_t index, uint64_t offset, size_t have) {
    return Where(index, offset) + "torn header (" + std::to_string(have) + " of " +
           std::to_string(kEntryHeaderSize) + " bytes)";
}

std::string PastEnd(uint64_t index, uint64_t offset, uint32_t length, uint64_t left, const char* where) {
    return Where(index, offset) + "length " + std::to_string(length) + " runs past the end of the " + where +
           " (" + std::to_string(left) + " bytes left)";
}

std::string ReadError(uint64_t index, uint64_t offset, int error) {
    return Where(index, offset) + "read error: " + std::strerror(error);
}

std::string CannotOpen(const std::string& path, int error) {
    return "cannot open " + path + ": " + std::strerror(error);
}

}  // namespace message

void AppendEntry(std::vector<uint8_t>& out, const uint8_t* data, uint32_t length) {
    const auto header = EntryHeader(length);
    out.insert(out.end(), header.begin(), header.end());
    if (length > 0) out.insert(out.end(), data, data + length);
}

// ---- Framer ----

void Framer::Feed(const uint8_t* data, size_t length) {
    if (Failed() || length == 0) return;
    Compact();
    pending_.insert(pending_.end(), data, data + length);
    CheckHeader();
}

std::optional<Entry> Framer::Next() {
    if (Failed() || Available() < kEntryHeaderSize) return std::nullopt;
    const uint8_t* head = pending_.data() + consumed_;
    const uint32_t length = EntryLength(head);
    if (Available() - kEntryHeaderSize < length) return std::nullopt;

    Entry entry;
    entry.index = nextIndex_++;
    entry.offset = streamOffset_ + consumed_;
    entry.bytes.assign(head + kEntryHeaderSize, head + kEntryHeaderSize + length);
    consumed_ += kEntryHeaderSize + length;
    CheckHeader();
    return entry;
}

bool Framer::HasPartial() const { return !Failed() && Available() > 0; }

bool Framer::Finish() {
    if (Failed()) return false;
    const size_t have = Available();
    if (have == 0) return true;
    const uint64_t offset = streamOffset_ + consumed_;
    if (have < kEntryHeaderSize) {
        Fail(message::TornHeader(nextIndex_, offset, have));
    } else {
        const uint32_t length = EntryLength(pending_.data() + consumed_);
        Fail(message::PastEnd(nextIndex_, offset, length, have - kEntryHeaderSize, "stream"));
    }
    return false;
}

// Only the entry at the front is judged: the ones after it are judged when
// they reach the front, after every complete entry before them was taken.
void Framer::CheckHeader() {
    if (Available() < kEntryHeaderSize) return;
    const uint8_t* head = pending_.data() + consumed_;
    const uint64_t offset = streamOffset_ + consumed_;
    if (head[0] != kEntryTag) {
        Fail(message::BadTag(nextIndex_, offset, head[0]));
        return;
    }
    const uint32_t length = EntryLength(head);
    if (length > kMaxPacketLength) Fail(message::TooLong(nextIndex_, offset, length));
}

void Framer::Fail(std::string message) {
    error_ = std::move(message);
    pending_.clear();
    pending_.shrink_to_fit();
    consumed_ = 0;
}

// Dropping the consumed front only once it is at least half the buffer keeps
// the cost of moving the rest amortised O(1) per byte. A buffer that once
// held a large entry is given back, or a stream would keep its largest
// entry's memory for as long as it stays open.
void Framer::Compact() {
    if (consumed_ == 0) return;
    if (consumed_ < pending_.size() - consumed_) return;
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(consumed_));
    streamOffset_ += consumed_;
    consumed_ = 0;
    constexpr size_t kKeep = 1 << 20;
    if (pending_.capacity() > kKeep && pending_.capacity() > 4 * pending_.size()) pending_.shrink_to_fit();
}

}  // namespace logformat
