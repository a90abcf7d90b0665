// The configured-mode save of 100,000 records of 1 KiB, against writing the
// same bytes with one write and one fsync into the same directory. The
// directory is COMMLOG_BENCH_DIR, or the current one.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchForm.h"
#include "bench/BenchMain.h"
#include "bench/Pairs.h"
#include "logformat/DumpFormat.h"

namespace {

constexpr int32_t kRecords = 100000;
constexpr size_t kRecordSize = 1024;

std::string ScratchPath(const char* name) {
    // An empty variable counts as unset. Both files of the benchmark get their paths here, so the
    // save and its baseline write to the same directory.
    const char* dir = std::getenv("COMMLOG_BENCH_DIR");
    std::filesystem::path path = dir && *dir ? std::filesystem::path(dir) : std::filesystem::current_path();
    return (path / name).string();
}

// The bytes depend only on i, so every run saves the same data. Record 1 starts at 131 and record
// 2 at 6 (262 modulo 256), so neighbouring records differ.
std::vector<uint8_t> Record(int32_t i) {
    std::vector<uint8_t> bytes(kRecordSize);
    for (size_t j = 0; j < bytes.size(); ++j)
        bytes[j] = static_cast<uint8_t>(static_cast<size_t>(i) * 131 + j * 7);
    return bytes;
}

// The store of a hidden window holding the records, and the dump image
// they make, byte for byte.
struct Fixture {
    // The form is built from options set in the lambda, before the constructor body fills it.
    bench::BenchForm form{[] {
        bench::FormOptions options;
        options.headerUnpacker = false;
        return options;
    }()};
    std::vector<uint8_t> image;

    Fixture() {
        // The limit is set to the full count before the first record is added, so that the store
        // can hold them all.
        form.Form().SetMaxRecords(kRecords);
        // Room for 102,900,000 bytes up front, which spares the growing image repeated copies.
        image.reserve(kRecords * (kRecordSize + 5));
        for (int32_t i = 0; i < kRecords; ++i) {
            const std::vector<uint8_t> record = Record(i);
            form.Form().AddPacket(record.data(), static_cast<int32_t>(record.size()));
            // Each record goes into the image as its entry header followed by its bytes, in the
            // order the form receives them.
            const auto header = logformat::EntryHeader(static_cast<uint32_t>(record.size()));
            image.insert(image.end(), header.begin(), header.end());
            image.insert(image.end(), record.begin(), record.end());
        }
    }
};

// Built on first use, so a run that filters this benchmark out does not pay for the records. The
// fixture is released through bench::AtExit instead of being left to static destruction.
Fixture& Records() {
    static std::unique_ptr<Fixture> fixture;
    if (!fixture) {
        fixture = std::make_unique<Fixture>();
        bench::AtExit([] { fixture.reset(); });
    }
    return *fixture;
}

// O_TRUNC makes each call start from an empty file. True only when every byte was written and both
// fsync and close succeeded.
bool WriteAllAndSync(const std::string& path, const std::vector<uint8_t>& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const uint8_t* p = bytes.data();
    size_t left = bytes.size();
    // write may take fewer bytes than asked, so the loop goes on from where it stopped; an
    // interrupted call is repeated.
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        p += n;
        left -= static_cast<size_t>(n);
    }
    const bool synced = ::fsync(fd) == 0;
    // close stands first in the condition so that the descriptor is released even after a failed
    // write or fsync.
    return ::close(fd) == 0 && synced && left == 0;
}

// The configured-mode save of every record, next to one open, write, fsync
// and close of the same bytes.
void SaveVsWriteSync(benchmark::State& state) {
    Fixture& f = Records();
    const std::string path = ScratchPath("save_bench_dump.dat");
    const std::string baselinePath = ScratchPath("save_bench_baseline.dat");
    f.form.Form().SetLogFile(path);
    if (f.form.Form().LogFile() != path) state.SkipWithError("the dump path was refused");
    bench::MessageCatcher& messages = f.form.Messages();
    // Cleared so that a message from earlier cannot pass for this save's success.
    messages.last.clear();
    bool ok = true;
    // The write stands before "&& ok" so that it still runs after an earlier failure, and one
    // failure keeps ok false to the end.
    bench::RunPairs(
        state, [&] { return bench::WallNs([&] { f.form.Form().savebtnClick(); }); },
        [&] { return bench::WallNs([&] { ok = WriteAllAndSync(baselinePath, f.image) && ok; }); });
    if (messages.last != "日志保存成功!") state.SkipWithError(("save failed: " + messages.last).c_str());
    if (!ok) state.SkipWithError("write or fsync failed");
    // With an error code file_size does not throw; on failure it returns the largest value, so an
    // absent dump also fails the size check.
    std::error_code error;
    if (std::filesystem::file_size(path, error) != f.image.size())
        state.SkipWithError("dump file has the wrong size");
    std::filesystem::remove(path, error);
    std::filesystem::remove(baselinePath, error);
    // The bytes per operation, from which a rate can be worked out.
    state.counters["bytes"] = static_cast<double>(f.image.size());
}

}  // namespace

// Real time is used because waiting for the disk in fsync takes hardly any CPU time.
BENCHMARK(SaveVsWriteSync)
    ->Name("save.configured_vs_write_fsync")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
