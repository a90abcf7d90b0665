#include "platform/DumpTemporaries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <string_view>

namespace platform {

namespace {

constexpr std::string_view kPrefix = ".commlog-save-";
constexpr size_t kRandomLength = 10;
constexpr std::string_view kDigits = "abcdefghijklmnopqrstuvwxyz0123456789";

bool IsTemporaryName(std::string_view name) {
    if (name.size() != kPrefix.size() + kRandomLength || name.substr(0, kPrefix.size()) != kPrefix)
        return false;
    return name.substr(kPrefix.size()).find_first_not_of(kDigits) == std::string_view::npos;
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The name still is the file open as fd.
bool NamesFile(int dirFd, const char* name, int fd) {
    struct stat named {
    }, open{};
    return ::fstatat(dirFd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &open) == 0 &&
           SameFile(named, open);
}

// Looked at before it is opened, so no device or FIFO is ever opened; the
// name is removed only while its file is held locked and still named so.
void RemoveIfLeftover(int dirFd, const char* name) {
    struct stat st {};
    if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return;
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) return;
    const int fd = ::openat(dirFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && NamesFile(dirFd, name, fd)) ::unlinkat(dirFd, name, 0);
    ::close(fd);
}

}  // namespace

std::string NewTemporaryName() {
    static std::mt19937 engine{std::random_device{}()};
    std::uniform_int_distribution<size_t> pick(0, kDigits.size() - 1);
    std::string name(kPrefix);
    for (size_t i = 0; i < kRandomLength; ++i) name += kDigits[pick(engine)];
    return name;
}

// A lock that cannot be had for another reason than a holder (a file system
// without locks) leaves the file unlocked: a removal could not lock it either.
bool LockNewTemporary(int dirFd, int fd, const std::string& name) {
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) return false;
    return NamesFile(dirFd, name.c_str(), fd);
}

void RemoveLeftoverTemporaries(int dirFd) {
    const int scan = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (scan < 0) return;
    DIR* folder = ::fdopendir(scan);
    if (!folder) {
        ::close(scan);
        return;
    }
    while (const dirent* entry = ::readdir(folder)) {
        if ((entry->d_type == DT_REG || entry->d_type == DT_UNKNOWN) && IsTemporaryName(entry->d_name))
            RemoveIfLeftover(dirFd, entry->d_name);
    }
    ::closedir(folder);
}

}  // namespace platform
