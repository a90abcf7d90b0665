// commlog-dump as a program over 1,000,000 packets (2,000 in a smoke run),
// against tcpdump reading the same payloads from a pcap file in the same
// run: the list against `tcpdump -r F -n` (one line a packet), the CSV and
// JSON against `tcpdump -r F -x -n` (a hex dump of every byte); the
// header filter against a decode of every header; -Y 'fn == N' against
// --function N and a body-field expression against --field NAME=VALUE; a
// list that a header filter leaves empty against a count with that filter;
// and the most memory commlog-dump takes reading 100 MB and 1 GB of
// entries from a pipe. The files go to COMMLOG_BENCH_DIR.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/BenchMain.h"
#include "bench/BenchPackets.h"
#include "bench/Pairs.h"
#include "bench/Programs.h"
#include "logformat/DumpFormat.h"
#include "tools/DumpTool.h"
#include "tools/EntryDecoder.h"

namespace {

using bench::Child;
using bench::Finish;
using bench::ProgramDir;
using bench::ScratchDir;
using bench::Start;

bool Smoke() {
    const char* smoke = std::getenv("COMMLOG_BENCH_SMOKE");
    return smoke && *smoke == '1';
}

// A thousand different packets of the reference format, 1 to 4 rows of 6 to
// 10 fields in both body formats, under twenty function numbers.
std::vector<codec::Bytes> Templates() {
    std::vector<codec::Bytes> packets;
    for (int i = 0; i < 1000; ++i) {
        const int32_t function = i % 20 < 10 ? 331100 + i % 10 : 1000 + i % 10;
        const auto format = i % 3 == 0 ? codec::BodyFormat::Biz2 : codec::BodyFormat::Biz1;
        packets.push_back(bench::TablePacket(1 + i % 4, 6 + i % 5, format, function));
    }
    return packets;
}

void Put32Le(std::ofstream& out, uint32_t v) {
    const char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    out.write(b, 4);
}

// The dump file and a classic pcap of the same packets as raw IP frames,
// whose first byte tcpdump reads and then gives up on: one line a packet.
struct Data {
    std::string dump;
    std::string pcap;
    uint64_t dumpBytes = 0;
    uint64_t packets = 0;
    std::vector<codec::Bytes> templates;

    Data() : templates(Templates()) {
        packets = Smoke() ? 2000 : 1000000;
        dump = (ScratchDir() / "dump_bench.dat").string();
        pcap = (ScratchDir() / "dump_bench.pcap").string();
        std::ofstream d(dump, std::ios::binary);
        std::ofstream p(pcap, std::ios::binary);
        for (uint32_t v : {0xa1b2c3d4u, 0x00040002u, 0u, 0u, 262144u, 101u}) Put32Le(p, v);
        for (size_t i = 0; i < packets; ++i) {
            const codec::Bytes& packet = templates[i % templates.size()];
            const auto size = static_cast<uint32_t>(packet.size());
            const auto header = logformat::EntryHeader(size);
            d.write(reinterpret_cast<const char*>(header.data()), header.size());
            d.write(reinterpret_cast<const char*>(packet.data()), size);
            for (uint32_t v :
                 {static_cast<uint32_t>(1700000000 + i / 1000), static_cast<uint32_t>(i % 1000), size, size})
                Put32Le(p, v);
            p.write(reinterpret_cast<const char*>(packet.data()), size);
            dumpBytes += header.size() + size;
        }
        if (!d.flush() || !p.flush())
            throw std::runtime_error("dump_bench: cannot write into " + ScratchDir().string());
    }
    ~Data() {
        std::error_code error;
        std::filesystem::remove(dump, error);
        std::filesystem::remove(pcap, error);
    }
};

Data& Files() {
    static std::unique_ptr<Data> data;
    if (!data) {
        data = std::make_unique<Data>();
        bench::AtExit([] { data.reset(); });
    }
    return *data;
}

void Program(benchmark::State& state, std::vector<std::string> args) {
    Data& data = Files();
    for (std::string& a : args) {
        if (a == "DUMP") a = data.dump;
        if (a == "PCAP") a = data.pcap;
        if (a == "commlog-dump") a = ProgramDir() + "/commlog-dump";
    }
    for (auto _ : state) {
        if (!Finish(Start(args, false))) {
            state.SkipWithError((args[0] + " failed").c_str());
            break;
        }
    }
    state.counters["bytes"] = static_cast<double>(data.dumpBytes);
}

// Writes about bytes of entries, cycling through the templates.
bool Feed(int fd, uint64_t bytes, const std::vector<codec::Bytes>& templates) {
    std::vector<uint8_t> block;
    for (const codec::Bytes& packet : templates)
        logformat::AppendEntry(block, packet.data(), static_cast<uint32_t>(packet.size()));
    for (uint64_t sent = 0; sent < bytes;) {
        for (size_t at = 0; at < block.size();) {
            const ssize_t n = write(fd, block.data() + at, block.size() - at);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            at += static_cast<size_t>(n);
        }
        sent += block.size();
    }
    return true;
}

long StreamRssKib(uint64_t bytes, bool& ok) {
    Data& data = Files();
    const Child child = Start({ProgramDir() + "/commlog-dump", "--format", "json", "-"}, true);
    ok = child.stdinFd >= 0 && Feed(child.stdinFd, bytes, data.templates);
    if (child.stdinFd >= 0) close(child.stdinFd);
    long rss = 0;
    ok = Finish(child, &rss) && ok;
    return rss;
}

// The peak RSS for a small and a ten times larger stream of the same entries.
void StreamMemory(benchmark::State& state) {
    signal(SIGPIPE, SIG_IGN);
    const uint64_t small = Smoke() ? (2u << 20) : (100u << 20);
    for (auto _ : state) {
        bool okSmall = false, okLarge = false;
        const long rssSmall = StreamRssKib(small, okSmall);
        const long rssLarge = StreamRssKib(10 * small, okLarge);
        if (!okSmall || !okLarge) {
            state.SkipWithError("commlog-dump failed reading standard input");
            break;
        }
        state.counters["rss_small_mib"] = static_cast<double>(rssSmall) / 1024;
        state.counters["rss_large_mib"] = static_cast<double>(rssLarge) / 1024;
        state.counters["rss_growth_mib"] = static_cast<double>(rssLarge - rssSmall) / 1024;
    }
}

// The header filter, commlog-dump's own code run in this process, next to
// a pass of the same reader and decoder that decodes every packet's
// header and keeps every packet: what the filter costs beyond the decode
// it needs. (A count without a filter decodes nothing at all.)
constexpr const char* kFunctions = "331100,1000?";

uint64_t DecodeEveryHeader(const std::string& path) {
    dumptool::EntryDecoder decoder(false);
    logformat::FileReader reader(path);
    logformat::Entry entry;
    uint64_t headers = 0;
    while (reader.Next(entry))
        if (decoder.Decode(entry, dumptool::Depth::Header).header) ++headers;
    return headers;
}

void HeaderFilterVsDecode(benchmark::State& state) {
    Data& data = Files();
    std::ostringstream counted;
    uint64_t headers = 0;
    bool ok = true;
    bench::RunPairs(
        state,
        [&] {
            return bench::TimeNs([&] {
                counted.str({});
                std::ostringstream errors;
                ok = dumptool::Run({"--count", "--function", kFunctions, data.dump}, counted, errors) == 0 &&
                     ok;
            });
        },
        [&] { return bench::TimeNs([&] { headers = DecodeEveryHeader(data.dump); }); });
    if (!ok || counted.str() == "0\n" || counted.str().empty())
        state.SkipWithError("the filter found nothing");
    if (headers != data.packets) state.SkipWithError("a header did not decode");
}

void Register() {
    const struct {
        const char* name;
        std::vector<std::string> args;
    } programs[] = {
        {"dump.list", {"commlog-dump", "--format", "list", "DUMP"}},
        {"dump.tcpdump_n", {"tcpdump", "-r", "PCAP", "-n"}},
        {"dump.csv", {"commlog-dump", "--format", "csv", "DUMP"}},
        {"dump.json", {"commlog-dump", "--format", "json", "DUMP"}},
        {"dump.text", {"commlog-dump", "DUMP"}},
        {"dump.tcpdump_x", {"tcpdump", "-r", "PCAP", "-x", "-n"}},
        // The filter language against the options it stands for.
        {"dump.function_one", {"commlog-dump", "--count", "--function", "331100", "DUMP"}},
        {"dump.filter_fn", {"commlog-dump", "--count", "-Y", "fn == 331100", "DUMP"}},
        {"dump.field", {"commlog-dump", "--count", "--field", "stock_code=v600045", "DUMP"}},
        {"dump.filter_field", {"commlog-dump", "--count", "-Y", "any.stock_code == \"v600045\"", "DUMP"}},
        // A header filter that leaves every packet out: the list decodes no
        // more of them than a count does.
        {"dump.list_header_filter", {"commlog-dump", "--format", "list", "-Y", "err == 77", "DUMP"}},
        {"dump.count_header_filter", {"commlog-dump", "--count", "-Y", "err == 77", "DUMP"}},
    };
    for (const auto& p : programs) {
        benchmark::RegisterBenchmark(p.name, [args = p.args](benchmark::State& s) { Program(s, args); })
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1)
            ->Repetitions(3)
            ->ComputeStatistics("min", bench::Fastest);
    }
    benchmark::RegisterBenchmark("dump.function_vs_header_decode", HeaderFilterVsDecode)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    benchmark::RegisterBenchmark("dump.stdin_memory", StreamMemory)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(1);
}

const bool registered = (Register(), true);

}  // namespace
