#include "platform/DumpTarget.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/DumpTemporaries.h"
#include "platform/Paths.h"

namespace platform {

namespace {

// Shared by all sinks and not owned. While it is null, Step goes straight to the system call.
SaveFaults* g_faults = nullptr;

// Runs one step's system call, unless the fault plan fails it first.
template <class Call>
auto Step(SaveStep step, Call&& call) -> decltype(call()) {
    if (g_faults) {
        if (const int error = g_faults->ErrorAt(step)) {
            // A planned fault looks like a failed call: errno set and -1 returned. It returns
            // before the loop, so a planned EINTR is not retried.
            errno = error;
            return -1;
        }
    }
    decltype(call()) rc;
    do {
        rc = call();
    } while (rc < 0 && errno == EINTR);
    return rc;
}

constexpr int kNotRegular = EINVAL;
// The loop in FinalTarget runs 41 times: after 40 links, the last pass can still find the end. A
// 41st link gives ELOOP.
constexpr int kMaxLinks = 40;

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

[[noreturn]] void FailOpen(const std::string& path, int error, const std::string& reason) {
    throw DumpFileError(error, "cannot open dump file " + Quoted(path) + ": " + reason);
}
[[noreturn]] void FailOpen(const std::string& path, int error) {
    FailOpen(path, error, std::strerror(error));
}

std::string DirectoryOf(const std::string& path) {
    // "a/b" gives "a", "/b" gives "/", and a bare "b" gives "." so that the result can be opened
    // as a directory.
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a chain of symbolic links ends at, which the save replaces so
// that the links stay links. A path that does not exist is its own end.
std::string FinalTarget(const std::string& path) {
    std::string current = path;
    for (int hop = 0; hop <= kMaxLinks; ++hop) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0) {
            if (errno == ENOENT) return current;
            FailOpen(path, errno);
        }
        if (!S_ISLNK(st.st_mode)) return current;
        // readlink cuts a long target silently and adds no terminator. For a measured length of 10
        // the buffer has 12 bytes, so a completely filled buffer shows that the link is longer
        // than measured.
        std::vector<char> link(static_cast<size_t>(st.st_size) + 2);
        const ssize_t n = ::readlink(current.c_str(), link.data(), link.size());
        if (n < 0) FailOpen(path, errno);
        if (static_cast<size_t>(n) >= link.size()) FailOpen(path, ELOOP);  // changed under us
        const std::string target(link.data(), static_cast<size_t>(n));
        if (target.front() == '/') {
            current = target;
        } else {
            // A relative link is resolved against the directory holding the link, not the working
            // directory: "/d/a" pointing to "x" becomes "/d/x".
            current = DirectoryOf(current);
            current += '/';
            current += target;
        }
    }
    FailOpen(path, ELOOP);
}

class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() { Reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int Get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    void Reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    // Closes, answering close(2)'s result.
    int Close() {
        // The descriptor is forgotten before close runs, so the destructor cannot close the same
        // number again, even when close reports an error.
        const int fd = fd_;
        fd_ = -1;
        return fd < 0 ? 0 : ::close(fd);
    }

private:
    int fd_ = -1;
};

// Replaces the target by a temporary file, or, where a new file cannot be
// what the old one is, writes the old one in place.
class DumpFileSink final : public DumpSink {
public:
    explicit DumpFileSink(std::string path) : path_(std::move(path)) {}
    ~DumpFileSink() override { Discard(); }

    void Open();

    ssize_t Write(const void* data, size_t size) override {
        if (inPlace_ && EmptyTarget() != 0) return -1;
        return Step(SaveStep::Write, [&] { return ::write(Output(), data, size); });
    }
    int Sync() override {
        if (inPlace_ && EmptyTarget() != 0) return -1;
        return Step(SaveStep::Sync, [&] { return ::fsync(Output()); });
    }
    int Commit() override;
    int SyncDirectory() override;
    int Close() override {
        Discard();
        return closeResult_;
    }

private:
    void OpenDirectory();
    void OpenExistingTarget();
    void CreateTemporary();
    int CreateNamedTemporary();
    // False with errno set when the new file cannot take the old one's
    // owner and group.
    bool KeepOwner();
    // Gives the anonymous temporary file a name in the directory.
    int LinkTemporary();
    void DropTemporary();
    int Output() const { return inPlace_ ? target_.Get() : temp_.Get(); }
    // In place, the old contents go only at the first write or the sync, so
    // a save dropped before either leaves the file as it was.
    int EmptyTarget();
    void Discard();

    std::string path_;  // as given, for messages
    std::string directory_;
    std::string name_;  // of the final target within directory_
    Descriptor dir_;
    Descriptor target_;  // the existing target, locked until the new file is in place
    Descriptor temp_;
    bool anonymous_ = false;
    std::string tempName_;  // once the temporary file has a name
    bool committed_ = false;
    int closeResult_ = 0;
    bool keepMode_ = false;
    struct stat targetStat_ {};
    bool inPlace_ = false;
    bool emptied_ = false;
};

// A rename would part the saved name from the file's other hard links.
void DumpFileSink::Open() {
    const std::string target = FinalTarget(path_);
    directory_ = DirectoryOf(target);
    name_ = NamePart(target);
    if (name_.empty()) FailOpen(path_, EISDIR);
    OpenDirectory();
    RemoveLeftoverTemporaries(dir_.Get());
    OpenExistingTarget();
    inPlace_ = keepMode_ && targetStat_.st_nlink > 1;
    if (!inPlace_) CreateTemporary();
}

void DumpFileSink::OpenDirectory() {
    dir_.Reset(::open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir_) FailOpen(path_, errno);
    struct statfs fs {};
    if (::fstatfs(dir_.Get(), &fs) != 0) FailOpen(path_, errno);
    // Their files look regular but are views of the kernel, not data.
    if (fs.f_type == PROC_SUPER_MAGIC || fs.f_type == SYSFS_MAGIC) {
        FailOpen(path_, kNotRegular, "not a regular file");
    }
}

// Checked before it is opened, so a FIFO or device is never opened at all;
// opened without blocking all the same, in case one was swapped in.
void DumpFileSink::OpenExistingTarget() {
    struct stat st {};
    if (::fstatat(dir_.Get(), name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) return;
        FailOpen(path_, errno);
    }
    if (S_ISDIR(st.st_mode)) FailOpen(path_, EISDIR);
    if (!S_ISREG(st.st_mode)) FailOpen(path_, kNotRegular, "not a regular file");
    const int fd = Step(SaveStep::OpenTarget, [&] {
        return ::openat(dir_.Get(), name_.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    });
    if (fd < 0) FailOpen(path_, errno);
    target_.Reset(fd);
    if (::fstat(target_.Get(), &targetStat_) != 0) FailOpen(path_, errno);
    if (!S_ISREG(targetStat_.st_mode)) FailOpen(path_, kNotRegular, "not a regular file");
    if (Step(SaveStep::LockTarget, [&] { return ::flock(target_.Get(), LOCK_EX | LOCK_NB); }) != 0) {
        const int error = errno;
        FailOpen(path_, error, error == EWOULDBLOCK ? "locked by another process" : std::strerror(error));
    }
    keepMode_ = true;
}

// An anonymous file where the file system has them, so a save killed
// halfway leaves nothing behind; a named one elsewhere. Where no file may
// be made in the folder, or the new one could not keep the old one's owner
// or group, the existing file is written in place.
void DumpFileSink::CreateTemporary() {
    int fd = -1;
    if (::access("/proc/self/fd", X_OK) == 0) {
        fd = Step(SaveStep::CreateTemporary,
                  [&] { return ::openat(dir_.Get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600); });
        anonymous_ = fd >= 0;
        // Locked before it can have a name, so no removal of leftovers takes it.
        if (anonymous_) ::flock(fd, LOCK_EX | LOCK_NB);
    } else {
        errno = EOPNOTSUPP;  // an anonymous file could not be named later
    }
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) fd = CreateNamedTemporary();
    if (fd < 0) {
        if (keepMode_ && (errno == EACCES || errno == EPERM)) {
            inPlace_ = true;
            return;
        }
        FailOpen(path_, errno);
    }
    temp_.Reset(fd);
    if (!keepMode_) return;
    if (!KeepOwner()) {
        if (errno != EPERM) FailOpen(path_, errno);
        DropTemporary();
        inPlace_ = true;
        return;
    }
    if (::fchmod(temp_.Get(), targetStat_.st_mode & 07777) != 0) FailOpen(path_, errno);
}

// Compared with what the new file got, not with this user's ids: a folder
// with the set-group-ID bit gives new files its own group.
bool DumpFileSink::KeepOwner() {
    struct stat made {};
    if (::fstat(temp_.Get(), &made) != 0) return false;
    if (made.st_uid == targetStat_.st_uid && made.st_gid == targetStat_.st_gid) return true;
    return ::fchown(temp_.Get(), targetStat_.st_uid, targetStat_.st_gid) == 0;
}

int DumpFileSink::CreateNamedTemporary() {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = NewTemporaryName();
        const int fd = Step(SaveStep::CreateTemporary, [&] {
            return ::openat(dir_.Get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                            0600);
        });
        if (fd >= 0 && LockNewTemporary(dir_.Get(), fd, name)) {
            tempName_ = name;
            return fd;
        }
        if (fd >= 0) {
            ::close(fd);  // removed as a leftover before it was locked
            continue;
        }
        if (errno != EEXIST) return -1;
    }
    errno = EEXIST;
    return -1;
}

int DumpFileSink::LinkTemporary() {
    const std::string self = "/proc/self/fd/" + std::to_string(temp_.Get());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = NewTemporaryName();
        if (::linkat(AT_FDCWD, self.c_str(), dir_.Get(), name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            tempName_ = name;
            return 0;
        }
        if (errno != EEXIST) return -1;
    }
    errno = EEXIST;
    return -1;
}

void DumpFileSink::DropTemporary() {
    if (!tempName_.empty()) ::unlinkat(dir_.Get(), tempName_.c_str(), 0);
    tempName_.clear();
    temp_.Reset();
    anonymous_ = false;
}

int DumpFileSink::EmptyTarget() {
    if (emptied_) return 0;
    if (::ftruncate(target_.Get(), 0) != 0) return -1;
    emptied_ = true;
    return 0;
}

int DumpFileSink::Commit() {
    if (inPlace_) {
        committed_ = true;
        return 0;
    }
    const int rc = Step(SaveStep::Replace, [&] {
        if (anonymous_ && tempName_.empty() && LinkTemporary() != 0) return -1;
        return ::renameat(dir_.Get(), tempName_.c_str(), dir_.Get(), name_.c_str());
    });
    if (rc != 0) return -1;
    tempName_.clear();
    committed_ = true;
    return 0;
}

int DumpFileSink::SyncDirectory() {
    if (inPlace_) return 0;
    return Step(SaveStep::SyncDirectory, [&] { return ::fsync(dir_.Get()); });
}

// The lock on the old target is let go only after the new file is in place.
void DumpFileSink::Discard() {
    if (!tempName_.empty() && dir_) ::unlinkat(dir_.Get(), tempName_.c_str(), 0);
    tempName_.clear();
    int error = 0;
    Descriptor& written = inPlace_ ? target_ : temp_;
    if (written && written.Close() != 0 && committed_) {
        error = errno;
        closeResult_ = -1;
    }
    temp_.Reset();
    target_.Reset();
    dir_.Reset();
    if (error) errno = error;
}

}  // namespace

SaveFaults* SetSaveFaults(SaveFaults* faults) {
    // The previous plan is returned so that a caller can restore it.
    SaveFaults* old = g_faults;
    g_faults = faults;
    return old;
}

std::unique_ptr<DumpSink> OpenDumpTarget(const std::string& path) {
    auto sink = std::make_unique<DumpFileSink>(path);
    sink->Open();
    return sink;
}

}  // namespace platform
