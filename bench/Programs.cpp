#include "bench/Programs.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

extern char** environ;

namespace bench {

std::filesystem::path ScratchDir() {
    const char* dir = std::getenv("COMMLOG_BENCH_DIR");
    return dir && *dir ? std::filesystem::path(dir) : std::filesystem::current_path();
}

std::string ProgramDir() { return std::filesystem::read_symlink("/proc/self/exe").parent_path().string(); }

Child Start(const std::vector<std::string>& args, bool pipeInput) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    int fds[2] = {-1, -1};
    Child child;
    if (pipeInput) {
        if (pipe2(fds, O_CLOEXEC) != 0) return child;
        posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    }
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (posix_spawnp(&child.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) child.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    if (pipeInput) {
        close(fds[0]);
        child.stdinFd = fds[1];
    }
    return child;
}

bool Finish(const Child& child, long* maxRssKib) {
    if (child.pid < 0) return false;
    int status = 0;
    rusage usage{};
    while (wait4(child.pid, &status, 0, &usage) < 0)
        if (errno != EINTR) return false;
    if (maxRssKib) *maxRssKib = usage.ru_maxrss;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace bench
