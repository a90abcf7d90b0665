// The dump file format: entries of a 0x04 tag, a big-endian 32-bit length
// and that many packet bytes, back to back (docs/dump-format.md).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace logformat {

constexpr uint8_t kEntryTag = 0x04;
constexpr size_t kEntryHeaderSize = 5;
// Lengths above this are refused on streams, where an entry is held whole
// before its length can be known to be true.
constexpr uint32_t kMaxPacketLength = 256u * 1024 * 1024;

struct Entry {
    uint64_t index = 0;   // from 0, in file order
    uint64_t offset = 0;  // of the tag byte
    std::vector<uint8_t> bytes;
};

// The tag and the big-endian length that precede a packet. Header-only so
// writers that link nothing of the codec (the log window) share it.
inline std::array<uint8_t, kEntryHeaderSize> EntryHeader(uint32_t length) {
    return {kEntryTag, static_cast<uint8_t>(length >> 24), static_cast<uint8_t>(length >> 16),
            static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)};
}

// The packet length an entry header holds (its bytes 1 to 4).
inline uint32_t EntryLength(const uint8_t* header) {
    return (uint32_t{header[1]} << 24) | (uint32_t{header[2]} << 16) | (uint32_t{header[3]} << 8) |
           uint32_t{header[4]};
}

// Appends one encoded entry to out.
void AppendEntry(std::vector<uint8_t>& out, const uint8_t* data, uint32_t length);

// Incremental framing of a byte stream (the listen feed): feed bytes as they
// come, pop complete entries; a bad tag or length is a permanent error.
// Amortised O(1) per byte; a bad header fails as soon as its five bytes are
// in, so a huge declared length is never waited for.
class Framer {
public:
    // Ignored once the framer has failed.
    void Feed(const uint8_t* data, size_t length);
    // The next complete entry, or nullopt when more bytes are needed or the
    // stream is in error.
    std::optional<Entry> Next();
    bool Failed() const { return !error_.empty(); }
    const std::string& Error() const { return error_; }
    // True when bytes of an unfinished entry are pending (a torn end).
    bool HasPartial() const;
    // The stream has ended: a pending partial entry becomes the error.
    // Answers false when the stream did not end cleanly.
    bool Finish();

private:
    size_t Available() const { return pending_.size() - consumed_; }
    void CheckHeader();
    void Fail(std::string message);
    void Compact();

    std::vector<uint8_t> pending_;
    size_t consumed_ = 0;
    uint64_t nextIndex_ = 0;
    uint64_t streamOffset_ = 0;  // of pending_[0]
    std::string error_;
};

// Reads a dump entry by entry, one entry in memory at a time, from a file
// or from standard input. A regular file's lengths are checked against the
// bytes it has, so it may hold any length the format can (up to 2^32 - 1).
// A stream (standard input, a pipe, a device) cannot be checked before its
// bytes are held, so there a length above kMaxPacketLength is refused; its
// packet is read in slices, so a length that lies costs only the bytes
// that arrive.
class FileReader {
public:
    // maxLength: a lower limit of the reader's user (the replay feed hands
    // packets on with 32-bit signed lengths).
    explicit FileReader(const std::string& path, uint32_t maxLength = UINT32_MAX);
    struct StandardInput {};
    // Standard input, always read as a stream; the messages say "stream"
    // where a file's say "file".
    explicit FileReader(StandardInput);
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    // The next entry; false at a clean end of file or on an error, which
    // Error() then describes naming the entry and its offset. The bytes of
    // entry are reused, so reading a file costs its largest entry.
    bool Next(Entry& entry);
    bool Failed() const { return !error_.empty(); }
    const std::string& Error() const { return error_; }

    // Called before a read on a stream that would wait for bytes (a dump
    // piped from nc), so a reader's user can write out what it holds.
    void SetBeforeWait(std::function<void()> beforeWait) { beforeWait_ = std::move(beforeWait); }

private:
    // Up to n bytes into out; fewer only at the end or on a read error.
    size_t Read(uint8_t* out, size_t n);
    bool Refill();
    bool ReadPacket(Entry& entry, uint32_t length);
    void Fail(std::string message);
    void Close();

    int fd_ = -1;
    bool ownsFd_ = true;
    const char* where_ = "file";
    uint32_t maxLength_ = UINT32_MAX;
    std::optional<uint64_t> size_;  // for regular files
    std::vector<uint8_t> buffer_;
    size_t begin_ = 0;
    size_t end_ = 0;
    int readError_ = 0;
    std::function<void()> beforeWait_;
    uint64_t index_ = 0;
    uint64_t offset_ = 0;
    std::string error_;
};

// The messages of the reader and the framer, shared so both say the same.
namespace message {
std::string BadTag(uint64_t index, uint64_t offset, uint8_t tag);
std::string TooLong(uint64_t index, uint64_t offset, uint32_t length, uint32_t limit = kMaxPacketLength);
std::string TornHeader(uint64_t index, uint64_t offset, size_t have);
// where: "file" or "stream".
std::string PastEnd(uint64_t index, uint64_t offset, uint32_t length, uint64_t left, const char* where);
std::string ReadError(uint64_t index, uint64_t offset, int error);
std::string CannotOpen(const std::string& path, int error);
}  // namespace message

}  // namespace logformat
