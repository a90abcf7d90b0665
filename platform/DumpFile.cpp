#include "platform/DumpFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

class FdSink final : public DumpSink {
public:
    explicit FdSink(int fd) : fd_(fd) {}
    // Made before the file is opened, so no descriptor is lost to a failed
    // allocation.
    static std::unique_ptr<FdSink> Open(const std::string& path);
    ~FdSink() override {
        if (fd_ >= 0) ::close(fd_);
    }

    ssize_t Write(const void* data, size_t size) override { return ::write(fd_, data, size); }

    int Sync() override {
        if (::fsync(fd_) == 0) return 0;
        // Devices and pipes cannot be synced; there is nothing to wait for.
        return (errno == EINVAL || errno == EROFS) ? 0 : -1;
    }

    int Close() override {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd);
    }

private:
    int fd_;
};

[[noreturn]] void FailOpen(int fd, int error, const std::string& path, const std::string& reason) {
    if (fd >= 0) ::close(fd);
    throw DumpFileError(error, "cannot open dump file " + Quoted(path) + ": " + reason);
}

// Locks before truncating, so a file another holder has open is never emptied.
int OpenExclusive(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) FailOpen(-1, errno, path, std::strerror(errno));
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int error = errno;
        FailOpen(fd, error, path,
                 error == EWOULDBLOCK ? "locked by another process" : std::strerror(error));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) FailOpen(fd, errno, path, std::strerror(errno));
    // Like O_TRUNC: only regular files have a length to cut.
    if (S_ISREG(st.st_mode) && ::ftruncate(fd, 0) != 0) {
        FailOpen(fd, errno, path, std::strerror(errno));
    }
    return fd;
}

std::unique_ptr<FdSink> FdSink::Open(const std::string& path) {
    auto sink = std::make_unique<FdSink>(-1);
    sink->fd_ = OpenExclusive(path);
    return sink;
}

}  // namespace

DumpFileError::DumpFileError(int error, std::string message)
    : std::system_error(error, std::generic_category()), message_(std::move(message)) {}

DumpStream::DumpStream(const std::string& path)
    : sink_(FdSink::Open(path)), name_(path) {}

DumpStream::DumpStream(std::unique_ptr<DumpSink> sink, std::string name)
    : sink_(std::move(sink)), name_(std::move(name)) {}

DumpStream::~DumpStream() {
    if (!sink_) return;
    if (!failed_) {
        try {
            Flush();
        } catch (const DumpFileError&) {
            // A destructor must not throw; Finish is the checked way out.
        }
    }
    sink_->Close();
}

void DumpStream::Write(const void* data, size_t size) {
    if (!sink_) throw DumpFileError(EBADF, "dump file " + Quoted(name_) + " is closed");
    if (failed_) throw DumpFileError(failure_, lastError_);
    if (size == 0) return;
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (size <= kBufferSize - used_) {
        if (!buffer_) buffer_ = std::make_unique<uint8_t[]>(kBufferSize);
        std::memcpy(buffer_.get() + used_, bytes, size);
        used_ += size;
        return;
    }
    Flush();
    // A write as large as the buffer gains nothing from a copy.
    if (size >= kBufferSize) {
        WriteAll(bytes, size);
        return;
    }
    if (!buffer_) buffer_ = std::make_unique<uint8_t[]>(kBufferSize);
    std::memcpy(buffer_.get(), bytes, size);
    used_ = size;
}

void DumpStream::Finish() {
    if (!sink_) throw DumpFileError(EBADF, "dump file " + Quoted(name_) + " is closed");
    std::unique_ptr<DumpSink> sink;
    try {
        if (failed_) throw DumpFileError(failure_, lastError_);
        Flush();
        if (sink_->Sync() != 0) Fail(errno, "sync", std::strerror(errno));
    } catch (...) {
        sink = std::move(sink_);
        sink->Close();
        throw;
    }
    sink = std::move(sink_);
    if (sink->Close() != 0) Fail(errno, "close", std::strerror(errno));
}

void DumpStream::Flush() {
    if (used_ == 0) return;
    const size_t size = used_;
    used_ = 0;
    WriteAll(buffer_.get(), size);
}

void DumpStream::WriteAll(const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t n = sink_->Write(data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail(errno, "write", std::strerror(errno));
        }
        if (n == 0) Fail(EIO, "write", "no bytes written");
        data += n;
        size -= static_cast<size_t>(n);
    }
}

void DumpStream::Fail(int error, const char* step, const std::string& reason) {
    failed_ = true;
    failure_ = error;
    lastError_ = std::string("cannot ") + step + " dump file " + Quoted(name_) + ": " + reason;
    throw DumpFileError(failure_, lastError_);
}

}  // namespace platform
