// Dump files on disk. A save never leaves a torn file: the new contents go
// to a temporary file beside the target, which replaces the target only
// once every byte is on disk; only where a new file could not be what the
// old one is does a save write the old one in place. Every system call is
// checked.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <system_error>

namespace platform {

// A failure to open, write, sync or put in place a dump file. what() names
// the file and the reason; code() carries the errno value.
class DumpFileError : public std::system_error {
public:
    DumpFileError(int error, std::string message);
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

// Where a stream's bytes go. The calls answer like write(2), fsync(2) and
// close(2): -1 with errno set on failure. Commit makes the written bytes the
// file's contents; Close without a Commit before it discards them.
// SyncDirectory, after a Commit, makes the new contents' place durable.
// Tests put a failing device here.
class DumpSink {
public:
    virtual ~DumpSink() = default;
    virtual ssize_t Write(const void* data, size_t size) = 0;
    virtual int Sync() = 0;
    virtual int Commit() { return 0; }
    virtual int SyncDirectory() { return 0; }
    virtual int Close() = 0;
};

// The steps of a save to a file, in order. Write is asked once per write call.
enum class SaveStep : uint8_t {
    OpenTarget,
    LockTarget,
    CreateTemporary,
    Write,
    Sync,
    Replace,
    SyncDirectory,
};

// Lets a test stop a save at any step: a non-zero answer is taken as the
// errno value of that step's system call, which then is not made.
class SaveFaults {
public:
    virtual ~SaveFaults() = default;
    virtual int ErrorAt(SaveStep step) = 0;
};

// Swaps the fault plan, for tests; null restores real saves. Answers the old one.
SaveFaults* SetSaveFaults(SaveFaults* faults);

class DumpStream {
public:
    static constexpr size_t kBufferSize = 1u << 20;

    // Prepares a save to path, without blocking. A symbolic link is followed,
    // and the file it ends at is the one replaced. The target must be a
    // regular file or not exist yet; an existing one is locked (exclusive,
    // flock) and left as it is until Finish, and its mode and owner pass to
    // the new file; a new file gets mode 0600. An existing file that has
    // more than one hard link, whose owner or group this user may not give
    // a new file, or whose folder this user may not write, is written in
    // place instead: emptied at the first write, not atomic. A target locked
    // by another holder, a FIFO, socket, device, directory or a file under
    // /proc or /sys is refused. Throws DumpFileError naming the file and the
    // reason.
    explicit DumpStream(const std::string& path);
    // Writes to sink; name is used in messages.
    DumpStream(std::unique_ptr<DumpSink> sink, std::string name);
    // Without a successful Finish, nothing written reaches the target: a file
    // target keeps its previous contents and no temporary file is left. A
    // file written in place keeps what reached it: nothing while the bytes
    // are still in the buffer.
    ~DumpStream();
    DumpStream(const DumpStream&) = delete;
    DumpStream& operator=(const DumpStream&) = delete;

    // All size bytes reach the buffer or the file, or DumpFileError is thrown.
    // After a failure every later write throws again.
    void Write(const void* data, size_t size);
    // Writes out the buffer, syncs, puts the new contents in place, syncs
    // their folder and closes, all checked; throws DumpFileError on any
    // failure. A failure after the new contents are in place (the folder's
    // sync, the close) says so: the file holds them, but a crash may still
    // take them back. The stream is closed afterwards either way.
    void Finish();
    // True until Finish has run.
    bool IsOpen() const { return sink_ != nullptr; }

    const std::string& Name() const { return name_; }

private:
    void Flush();
    void WriteAll(const uint8_t* data, size_t size);
    [[noreturn]] void Fail(int error, const char* step, const std::string& reason);
    // A failure after the Commit: the message says the new contents are there.
    [[noreturn]] void FailOnceCommitted(int error, const char* step);

    std::unique_ptr<DumpSink> sink_;
    std::string name_;
    std::unique_ptr<uint8_t[]> buffer_;
    size_t used_ = 0;
    bool failed_ = false;
    int failure_ = 0;
    std::string lastError_;
};

}  // namespace platform
