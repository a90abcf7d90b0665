#include "platform/DumpFile.h"

#include <cerrno>
#include <cstring>

#include "platform/DumpTarget.h"

namespace platform {

namespace {

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

}  // namespace

DumpFileError::DumpFileError(int error, std::string message)
    : std::system_error(error, std::generic_category()), message_(std::move(message)) {}

DumpStream::DumpStream(const std::string& path) : sink_(OpenDumpTarget(path)), name_(path) {}

DumpStream::DumpStream(std::unique_ptr<DumpSink> sink, std::string name)
    : sink_(std::move(sink)), name_(std::move(name)) {}

DumpStream::~DumpStream() {
    if (sink_) sink_->Close();
}

void DumpStream::Write(const void* data, size_t size) {
    if (!sink_) throw DumpFileError(EBADF, "dump file " + Quoted(name_) + " is closed");
    if (failed_) throw DumpFileError(failure_, lastError_);
    if (size == 0) return;
    const auto* bytes = static_cast<const uint8_t*>(data);
    // used_ stays within kBufferSize, so the subtraction cannot wrap. With 1048570 bytes held, 6
    // more fit exactly and 7 cause a flush.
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
        if (sink_->Commit() != 0) Fail(errno, "replace", std::strerror(errno));
        if (sink_->SyncDirectory() != 0) FailOnceCommitted(errno, "sync the folder of");
    } catch (...) {
        sink = std::move(sink_);
        sink->Close();
        throw;
    }
    sink = std::move(sink_);
    if (sink->Close() != 0) FailOnceCommitted(errno, "close");
}

void DumpStream::Flush() {
    if (used_ == 0) return;
    const size_t size = used_;
    // Reset before writing, so a failed flush is not sent again.
    used_ = 0;
    WriteAll(buffer_.get(), size);
}

void DumpStream::WriteAll(const uint8_t* data, size_t size) {
    while (size > 0) {
        // The sink may take fewer bytes than asked; the loop goes on with the rest. Zero becomes
        // an error, since repeating it might never end.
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

void DumpStream::FailOnceCommitted(int error, const char* step) {
    Fail(error, step,
         std::string(std::strerror(error)) + "; the new contents are in place but may not survive a crash");
}

void DumpStream::Fail(int error, const char* step, const std::string& reason) {
    failed_ = true;
    failure_ = error;
    lastError_ = std::string("cannot ") + step + " dump file " + Quoted(name_) + ": " + reason;
    throw DumpFileError(failure_, lastError_);
}

}  // namespace platform
