#include "support/OtherUser.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace support {

namespace {

constexpr unsigned kFirstId = 61000;

bool SetIds(uid_t uid, gid_t gid, const std::vector<gid_t>& groups) {
    return ::syscall(SYS_setgroups, groups.size(), groups.data()) == 0 &&
           ::syscall(SYS_setresgid, gid, gid, 0) == 0 && ::syscall(SYS_setresuid, uid, uid, 0) == 0;
}

// Root's ids back, or no test after this one could be trusted. The change
// of ids made the process undumpable; that goes back too.
void BackToRoot(const std::vector<gid_t>& groups) {
    if (::syscall(SYS_setresuid, 0, 0, 0) != 0 || ::syscall(SYS_setresgid, 0, 0, 0) != 0 ||
        ::syscall(SYS_setgroups, groups.size(), groups.data()) != 0) {
        std::fprintf(stderr, "cannot become root again: %s\n", std::strerror(errno));
        std::abort();
    }
    ::prctl(PR_SET_DUMPABLE, 1, 0, 0, 0);
}

std::vector<gid_t> CurrentGroups() {
    std::vector<gid_t> groups(static_cast<size_t>(std::max(::getgroups(0, nullptr), 0)));
    const int n = ::getgroups(static_cast<int>(groups.size()), groups.data());
    groups.resize(static_cast<size_t>(std::max(n, 0)));
    return groups;
}

bool Unused(unsigned id) {
    std::vector<char> buffer(16384);
    passwd user{};
    passwd* foundUser = nullptr;
    group team{};
    group* foundGroup = nullptr;
    ::getpwuid_r(id, &user, buffer.data(), buffer.size(), &foundUser);
    if (foundUser) return false;
    ::getgrgid_r(id, &team, buffer.data(), buffer.size(), &foundGroup);
    return foundGroup == nullptr;
}

std::vector<unsigned> UnusedIds(size_t count) {
    std::vector<unsigned> ids;
    for (unsigned id = kFirstId; ids.size() < count; ++id)
        if (Unused(id)) ids.push_back(id);
    return ids;
}

}  // namespace

std::string WhyNotAnotherUser() {
    if (::geteuid() != 0)
        return "runs as uid " + std::to_string(::geteuid()) + ", not root: cannot act as a second user";
    const std::vector<gid_t> groups = CurrentGroups();
    const unsigned id = UnusedIds(1).front();
    if (!SetIds(id, id, {})) {
        const int error = errno;
        BackToRoot(groups);
        return std::string("cannot take another user's ids here: ") + std::strerror(error);
    }
    BackToRoot(groups);
    return {};
}

Team UnusedTeam() {
    const std::vector<unsigned> ids = UnusedIds(4);
    return {ids[0], ids[1], ids[2], ids[3]};
}

AsUser::AsUser(uid_t uid, gid_t gid, const std::vector<gid_t>& groups) : rootGroups_(CurrentGroups()) {
    if (!SetIds(uid, gid, groups)) {
        ADD_FAILURE() << "cannot become uid " << uid << ": " << std::strerror(errno);
        BackToRoot(rootGroups_);
    }
}

AsUser::~AsUser() { BackToRoot(rootGroups_); }

}  // namespace support
