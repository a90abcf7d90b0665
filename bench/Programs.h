// Programs a benchmark runs as a whole (commlog-dump, tcpdump,
// commlog-host), and where their files go.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace bench {

// COMMLOG_BENCH_DIR, else the current directory.
std::filesystem::path ScratchDir();

// The directory of the running benchmark program, where the built tools lie.
std::string ProgramDir();

struct Child {
    pid_t pid = -1;
    int stdinFd = -1;  // the write end of its standard input, when piped
};

// Starts a program with its output to /dev/null; with pipeInput, its
// standard input is a pipe whose write end the caller gets.
Child Start(const std::vector<std::string>& args, bool pipeInput);

// Waits for the child; its peak resident set in KiB through maxRssKib.
// True when it exited with status 0.
bool Finish(const Child& child, long* maxRssKib = nullptr);

}  // namespace bench
