// The most memory commlog-dump takes on big entries: within the largest
// entry plus a small constant in every format, since each entry's output is
// written in slices (a hex dump, escapes or a whole line built in memory
// would be several times the entry).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#include "DumpSamples.h"

namespace {

constexpr size_t kCellBytes = 16u << 20;   // control characters: 4 to 6 bytes each printed
constexpr size_t kEntryBytes = 48u << 20;  // bytes that do not decode: 2 to 5 bytes each printed
constexpr long kSlackKib = 24 * 1024;

std::string Tool() {
    const char* binDir = std::getenv("COMMLOG_BIN_DIR");
    return (binDir ? std::string(binDir) : QCoreApplication::applicationDirPath().toStdString()) +
           "/commlog-dump";
}

// Runs commlog-dump with its output to /dev/null: the exit status and its
// peak resident set in KiB. A forked child (not a vfork) starts from this
// process's present pages, not from its own peak.
std::pair<int, long> RunMeasured(const std::vector<std::string>& args) {
    std::vector<std::string> all = {Tool()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        if (null < 0 || dup2(null, STDOUT_FILENO) < 0) _exit(127);
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (pid < 0) return {-1, 0};
    int status = 0;
    rusage usage{};
    // Bounded: a tool that hangs fails the test instead of holding it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    for (pid_t ended = 0; ended != pid;) {
        ended = wait4(pid, &status, WNOHANG, &usage);
        if (ended < 0 && errno != EINTR) return {-1, 0};
        if (ended == 0 && std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            ADD_FAILURE() << "commlog-dump did not end within 120 s";
            return {-1, 0};
        }
        if (ended == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, usage.ru_maxrss};
}

void Append(codec::Bytes& dump, const codec::Bytes& packet) {
    logformat::AppendEntry(dump, packet.data(), static_cast<uint32_t>(packet.size()));
}

// A packet whose one cell is kCellBytes of control characters, then
// kEntryBytes that do not decode.
std::string BigDump(const QTemporaryDir& dir) {
    codec::Bytes dump;
    {
        codec::Packet p;
        p.header.functionNo = 7;
        codec::BizTable t;
        t.fields = {{"blob", codec::FieldType::Text}};
        t.rows = {{std::string(kCellBytes, '\x01')}};
        p.body = codec::EncodeBody(t, codec::BodyFormat::Biz1);
        Append(dump, codec::EncodePacket(p));
    }
    Append(dump, codec::Bytes(kEntryBytes, 0xEE));
    return samples::WriteFile(dir, "big.dat", dump);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

TEST(DumpMemory, BigEntriesCostTheEntryAndASmallConstantInEveryFormat) {
    // The sanitizer's shadow memory and its quarantine of freed blocks are
    // part of the resident set; the bound is the plain build's.
    if (kSanitized) GTEST_SKIP() << "resident memory is not comparable under AddressSanitizer";
    QTemporaryDir dir;
    const std::string path = BigDump(dir);
    for (const char* format : {"text", "list", "csv", "csv-header", "json"}) {
        const auto [status, rss] = RunMeasured({"--format", format, path});
        EXPECT_EQ(status, 0) << format;
        EXPECT_LE(rss, long{kEntryBytes / 1024} + kSlackKib) << format << ": " << rss / 1024 << " MiB";
    }
}

}  // namespace
