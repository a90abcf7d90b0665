// Parts of a test run as another user, in a suite that runs as root. Only
// the calling thread takes the other ids: Linux keeps them per thread, and
// the raw system calls, unlike libc's, change the caller's alone, so Qt's
// threads stay as they were. The ids need no passwd or group entry.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace support {

// Why this process cannot act as another user; empty when it can.
std::string WhyNotAnotherUser();

// Users and groups of a shared folder: alice, and bob, whose own group is
// bobs and who is in team too. Ids that no passwd or group entry uses.
struct Team {
    uid_t alice;
    uid_t bob;
    gid_t team;
    gid_t bobs;
};
Team UnusedTeam();

// While it lives, the thread is uid with group gid and the supplementary
// groups; then root again. A switch that fails is a test failure.
class AsUser {
public:
    AsUser(uid_t uid, gid_t gid, const std::vector<gid_t>& groups = {});
    ~AsUser();
    AsUser(const AsUser&) = delete;
    AsUser& operator=(const AsUser&) = delete;

private:
    std::vector<gid_t> rootGroups_;
};

}  // namespace support
