// The dump file format: entries of a 0x04 tag, a big-endian 32-bit length
// and that many packet bytes, back to back (docs/dump-format.md).
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace dump {

constexpr uint8_t kEntryTag = 0x04;
constexpr size_t kEntryHeaderSize = 5;
// Lengths above this are refused before anything is allocated.
constexpr uint32_t kMaxPacketLength = 256u * 1024 * 1024;

struct Entry {
    uint64_t index = 0;   // from 0, in file order
    uint64_t offset = 0;  // of the tag byte
    std::vector<uint8_t> bytes;
};

// Appends one encoded entry to out.
void AppendEntry(std::vector<uint8_t>& out, const uint8_t* data, uint32_t length);

// Incremental framing of a byte stream (the listen feed): feed bytes as they
// come, pop complete entries; a bad tag or length is a permanent error.
class Framer {
public:
    void Feed(const uint8_t* data, size_t length);
    // The next complete entry, or nullopt when more bytes are needed or the
    // stream is in error.
    std::optional<Entry> Next();
    bool Failed() const { return !error_.empty(); }
    const std::string& Error() const { return error_; }
    // True when bytes of an unfinished entry are pending (a torn end).
    bool HasPartial() const;

private:
    std::vector<uint8_t> pending_;
    size_t consumed_ = 0;
    uint64_t nextIndex_ = 0;
    uint64_t streamOffset_ = 0;  // of pending_[0]
    std::string error_;
};

// Reads a dump file entry by entry in constant memory (one entry at a time).
class FileReader {
public:
    explicit FileReader(const std::string& path);
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    // The next entry; false at a clean end of file or on an error, which
    // Error() then describes naming the entry and its offset.
    bool Next(Entry& entry);
    const std::string& Error() const { return error_; }

private:
    std::FILE* file_ = nullptr;
    uint64_t index_ = 0;
    uint64_t offset_ = 0;
    std::string error_;
};

}  // namespace dump
