// The dump reader of files and standard input (DumpFormat.h), over read(2)
// with a buffer of its own, so that it knows when a stream would wait.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "logformat/DumpFormat.h"

namespace logformat {

namespace {

// Turns a dump into entries, one per Next call: Next reads and checks the five header bytes, then
// ReadPacket collects the packet. Both draw their bytes through Read, which empties the buffer
// that Refill loads. The first failure is final: Fail stores its message and closes the
// descriptor, so every later Next answers false.
constexpr size_t kBufferSize = 64 * 1024;
// A stream's packet is read in slices of this size, so a length that lies
// costs only the bytes that really arrive.
constexpr size_t kReadSlice = 1u << 20;

}  // namespace

FileReader::FileReader(const std::string& path, uint32_t maxLength) : maxLength_(maxLength) {
    fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
        Fail(message::CannotOpen(path, errno));
        return;
    }
    struct stat st {};
    if (fstat(fd_, &st) == 0) {
        // Opening a directory read-only succeeds, so it has to be refused here rather than at the
        // first read.
        if (S_ISDIR(st.st_mode)) {
            Fail(message::CannotOpen(path, EISDIR));
            return;
        }
        if (S_ISREG(st.st_mode)) size_ = static_cast<uint64_t>(st.st_size);
    }
    // Without a size to check against, a declared length cannot be disproved early, so the stream
    // limit applies even if the caller allowed more.
    if (!size_) maxLength_ = std::min(maxLength_, kMaxPacketLength);
}

FileReader::FileReader(StandardInput)
    : fd_(STDIN_FILENO), ownsFd_(false), where_("stream"), maxLength_(kMaxPacketLength) {}

FileReader::~FileReader() { Close(); }

// Standard input is left open because the reader did not open it. Resetting fd_ lets the
// destructor run after Fail without closing twice.
void FileReader::Close() {
    if (fd_ >= 0 && ownsFd_) close(fd_);
    fd_ = -1;
}

bool FileReader::Refill() {
    if (buffer_.empty()) buffer_.resize(kBufferSize);
    if (beforeWait_ && !size_) {
        pollfd ready{fd_, POLLIN, 0};
        // With a zero timeout, poll answers 0 only when a read would block now; waiting data or a
        // hangup skips the callback.
        if (poll(&ready, 1, 0) == 0) beforeWait_();
    }
    for (;;) {
        const ssize_t got = read(fd_, buffer_.data(), buffer_.size());
        if (got >= 0) {
            begin_ = 0;
            end_ = static_cast<size_t>(got);
            return got > 0;
        }
        if (errno != EINTR) {
            readError_ = errno;
            return false;
        }
    }
}

// A short count alone does not tell the end from an error; callers look at readError_ for that.
size_t FileReader::Read(uint8_t* out, size_t n) {
    size_t done = 0;
    while (done < n) {
        if (begin_ == end_) {
            // Large reads skip the buffer once it is empty.
            if (n - done >= kBufferSize) {
                const ssize_t got = read(fd_, out + done, n - done);
                if (got > 0) {
                    done += static_cast<size_t>(got);
                    continue;
                }
                if (got < 0 && errno == EINTR) continue;
                if (got < 0) readError_ = errno;
                return done;
            }
            if (!Refill()) return done;
        }
        const size_t take = std::min(n - done, end_ - begin_);
        std::memcpy(out + done, buffer_.data() + begin_, take);
        begin_ += take;
        done += take;
    }
    return done;
}

bool FileReader::Next(Entry& entry) {
    if (Failed() || fd_ < 0) return false;
    uint8_t head[kEntryHeaderSize];
    const size_t got = Read(head, sizeof head);
    if (got < sizeof head) {
        if (readError_) {
            Fail(message::ReadError(index_, offset_, readError_));
        } else if (got > 0) {
            Fail(message::TornHeader(index_, offset_, got));
        }
        return false;  // nothing at the end: a clean end
    }
    if (head[0] != kEntryTag) {
        Fail(message::BadTag(index_, offset_, head[0]));
        return false;
    }
    const uint32_t length = EntryLength(head);
    if (length > maxLength_) {
        Fail(message::TooLong(index_, offset_, length, maxLength_));
        return false;
    }
    const uint64_t after = offset_ + kEntryHeaderSize;
    // The first test keeps the subtraction from wrapping below zero. In a file of 100 bytes, an
    // entry at offset 90 has after = 95, so a length of 5 passes and 6 is refused.
    if (size_ && *size_ >= after && length > *size_ - after) {
        Fail(message::PastEnd(index_, offset_, length, *size_ - after, where_));
        return false;
    }
    if (!ReadPacket(entry, length)) return false;
    // Index and offset advance only once the packet is whole, so an error message names the entry
    // that failed. A first entry of 10 packet bytes puts the next at offset 15.
    entry.index = index_++;
    entry.offset = offset_;
    offset_ = after + length;
    return true;
}

bool FileReader::ReadPacket(Entry& entry, uint32_t length) {
    entry.bytes.clear();
    // Only room: the pages are touched as the bytes arrive.
    entry.bytes.reserve(length);
    size_t done = 0;
    while (done < length) {
        // A stream packet of 2.5 MiB is thus read as 1, 1 and 0.5 MiB; a regular file's in one
        // request.
        const size_t want = size_ ? length - done : std::min<size_t>(kReadSlice, length - done);
        entry.bytes.resize(done + want);
        const size_t got = Read(entry.bytes.data() + done, want);
        done += got;
        if (got < want) {
            entry.bytes.resize(done);
            if (readError_) {
                Fail(message::ReadError(index_, offset_, readError_));
            } else {
                Fail(message::PastEnd(index_, offset_, length, done, where_));
            }
            return false;
        }
    }
    return true;
}

void FileReader::Fail(std::string message) {
    error_ = std::move(message);
    Close();
}

}  // namespace logformat
