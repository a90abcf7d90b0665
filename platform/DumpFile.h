// Dump files on disk: opened for writing held without sharing, written
// through a buffer with every system call checked.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <system_error>

namespace platform {

// A failure to open, write, flush, sync or close a dump file. what() names
// the file and the reason; code() carries the errno value.
class DumpFileError : public std::system_error {
public:
    DumpFileError(int error, std::string message);
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

// Where a stream's bytes go. The calls answer like write(2), fsync(2) and
// close(2): -1 with errno set on failure. Tests put a failing device here.
class DumpSink {
public:
    virtual ~DumpSink() = default;
    virtual ssize_t Write(const void* data, size_t size) = 0;
    virtual int Sync() = 0;
    virtual int Close() = 0;
};

class DumpStream {
public:
    static constexpr size_t kBufferSize = 1u << 20;

    // Creates the file (mode 0600) or truncates it, held with an exclusive
    // lock until closed. A file locked by another holder is left as it was.
    // Throws DumpFileError naming the file and the reason.
    explicit DumpStream(const std::string& path);
    // Writes to sink; name is used in messages.
    DumpStream(std::unique_ptr<DumpSink> sink, std::string name);
    // Closes without throwing; buffered bytes are written on a best-effort
    // basis unless a write already failed. Call Finish to know the outcome.
    ~DumpStream();
    DumpStream(const DumpStream&) = delete;
    DumpStream& operator=(const DumpStream&) = delete;

    // All size bytes reach the buffer or the file, or DumpFileError is thrown.
    // After a failure every later write throws again.
    void Write(const void* data, size_t size);
    // Writes out the buffer, syncs and closes, all checked; throws
    // DumpFileError on any failure. The stream is closed afterwards.
    void Finish();

    const std::string& Name() const { return name_; }

private:
    void Flush();
    void WriteAll(const uint8_t* data, size_t size);
    [[noreturn]] void Fail(int error, const char* step, const std::string& reason);

    std::unique_ptr<DumpSink> sink_;
    std::string name_;
    std::unique_ptr<uint8_t[]> buffer_;
    size_t used_ = 0;
    bool failed_ = false;
    int failure_ = 0;
    std::string lastError_;
};

}  // namespace platform
