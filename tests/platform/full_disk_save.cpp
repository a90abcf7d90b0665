// A save onto a 64 KiB file system that fills up halfway, in a mount
// namespace of its own, so no privilege beyond a user namespace is needed.
//   full_disk_save DIR    exit 0: the save failed and the old dump is whole;
//                         1: it did not; 77: no namespace could be made here
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/DumpFile.h"

namespace {

bool WriteText(const char* path, const std::string& text) {
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return ok;
}

// A mount namespace: as an unprivileged user through a user namespace, or
// directly where the process may mount.
bool OwnMountNamespace() {
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0) {
        WriteText("/proc/self/setgroups", "deny");
        return WriteText("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") &&
               WriteText("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
    }
    return unshare(CLONE_NEWNS) == 0;
}

std::vector<std::string> Names(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

std::string ReadAll(const std::string& path) {
    std::string out;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
        std::fclose(f);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const std::string dir = argv[1];
    if (!OwnMountNamespace() || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") != 0) {
        std::printf("no mount namespace here: %s\n", std::strerror(errno));
        return 77;
    }
    const std::string path = dir + "/dump.dat";
    const std::string previous(17301, 'p');
    {
        platform::DumpStream stream(path);
        stream.Write(previous.data(), previous.size());
        stream.Finish();
    }
    const std::string larger(200 * 1024, 'n');
    try {
        platform::DumpStream stream(path);
        stream.Write(larger.data(), larger.size());
        stream.Finish();
        std::printf("the save onto a full file system succeeded\n");
        return 1;
    } catch (const platform::DumpFileError& e) {
        std::printf("%s\n", e.what());
        if (e.code().value() != ENOSPC) return 1;
    }
    if (ReadAll(path) != previous) {
        std::printf("the previous dump is not whole\n");
        return 1;
    }
    if (Names(dir) != std::vector<std::string>{"dump.dat"}) {
        std::printf("something besides dump.dat is left\n");
        return 1;
    }
    return 0;
}
