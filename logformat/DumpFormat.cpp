#include "logformat/DumpFormat.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace logformat {

namespace {

uint32_t BigEndian32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

std::string Where(uint64_t index, uint64_t offset) {
    return "entry " + std::to_string(index) + " at offset " + std::to_string(offset) + ": ";
}

std::string Hex2(uint8_t byte) {
    static const char digits[] = "0123456789ABCDEF";
    return std::string("0x") + digits[byte >> 4] + digits[byte & 0x0F];
}

// Packet bytes are read in slices of this size, so a length that lies about a
// stream costs only the bytes that really arrive.
constexpr size_t kReadSlice = 1u << 20;

}  // namespace

namespace message {

std::string BadTag(uint64_t index, uint64_t offset, uint8_t tag) {
    return Where(index, offset) + "tag " + Hex2(tag) + ", expected " + Hex2(kEntryTag);
}

std::string TooLong(uint64_t index, uint64_t offset, uint32_t length) {
    return Where(index, offset) + "length " + std::to_string(length) + " exceeds the limit of " +
           std::to_string(kMaxPacketLength) + " bytes";
}

std::string TornHeader(uint64_t index, uint64_t offset, size_t have) {
    return Where(index, offset) + "torn header (" + std::to_string(have) + " of " +
           std::to_string(kEntryHeaderSize) + " bytes)";
}

std::string PastEnd(uint64_t index, uint64_t offset, uint32_t length, uint64_t left,
                    const char* where) {
    return Where(index, offset) + "length " + std::to_string(length) + " runs past the end of the " +
           where + " (" + std::to_string(left) + " bytes left)";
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
    const uint32_t length = BigEndian32(head + 1);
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
        const uint32_t length = BigEndian32(pending_.data() + consumed_ + 1);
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
    const uint32_t length = BigEndian32(head + 1);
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

// ---- FileReader ----

FileReader::FileReader(const std::string& path) {
    file_ = std::fopen(path.c_str(), "rb");
    if (!file_) {
        Fail(message::CannotOpen(path, errno));
        return;
    }
    struct stat st {};
    if (fstat(fileno(file_), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            Fail(message::CannotOpen(path, EISDIR));
            return;
        }
        if (S_ISREG(st.st_mode)) size_ = static_cast<uint64_t>(st.st_size);
    }
}

FileReader::~FileReader() {
    if (file_) std::fclose(file_);
}

bool FileReader::Next(Entry& entry) {
    if (Failed() || !file_) return false;
    uint8_t head[kEntryHeaderSize];
    const size_t got = std::fread(head, 1, sizeof head, file_);
    if (got < sizeof head) {
        if (std::ferror(file_)) {
            Fail(message::ReadError(index_, offset_, errno));
        } else if (got > 0) {
            Fail(message::TornHeader(index_, offset_, got));
        }
        return false;  // got == 0 at end of file: a clean end
    }
    if (head[0] != kEntryTag) {
        Fail(message::BadTag(index_, offset_, head[0]));
        return false;
    }
    const uint32_t length = BigEndian32(head + 1);
    if (length > kMaxPacketLength) {
        Fail(message::TooLong(index_, offset_, length));
        return false;
    }
    const uint64_t after = offset_ + kEntryHeaderSize;
    if (size_ && *size_ >= after && length > *size_ - after) {
        Fail(message::PastEnd(index_, offset_, length, *size_ - after, "file"));
        return false;
    }
    if (!ReadPacket(entry, length)) return false;
    entry.index = index_++;
    entry.offset = offset_;
    offset_ = after + length;
    return true;
}

bool FileReader::ReadPacket(Entry& entry, uint32_t length) {
    entry.bytes.clear();
    size_t done = 0;
    while (done < length) {
        const size_t want = std::min<size_t>(kReadSlice, length - done);
        entry.bytes.resize(done + want);
        const size_t got = std::fread(entry.bytes.data() + done, 1, want, file_);
        done += got;
        if (got < want) {
            entry.bytes.resize(done);
            if (std::ferror(file_)) {
                Fail(message::ReadError(index_, offset_, errno));
            } else {
                Fail(message::PastEnd(index_, offset_, length, done, "file"));
            }
            return false;
        }
    }
    return true;
}

void FileReader::Fail(std::string message) {
    error_ = std::move(message);
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

}  // namespace logformat
