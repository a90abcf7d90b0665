// Capture through the reference host, as a user sees it: commlog-host
// replays a dump file of 20-row packets into the plug-in, with the log
// window shown and auto-roll on, and quits when the feed is done; the same
// with the window hidden. A run's start-up and teardown are not capture,
// so each figure comes from two runs next to each other, a short file and
// a long one: (long - short) wall-clock time over (long - short) packets.
// Run it on a real X server (run-all.sh starts Xvfb).
#include <benchmark/benchmark.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BenchMain.h"
#include "bench/BenchPackets.h"
#include "bench/Pairs.h"
#include "bench/Programs.h"
#include "logformat/DumpFormat.h"

namespace {

// The long run's extra packets: enough that the hidden window's part
// (under a microsecond a packet) stands well above how much a host's
// start-up and teardown vary on a loaded machine.
constexpr int kShort = 2000;
constexpr int kLong = kShort + 120000;
constexpr int kCapacity = 1000;

// Quotes that change from packet to packet, as in autoroll_bench.
std::vector<codec::Bytes> Packets() {
    std::vector<codec::Bytes> out;
    out.reserve(16);
    for (int32_t i = 0; i < 16; ++i)
        out.push_back(bench::TablePacket(20, 10, codec::BodyFormat::Biz1, 330300 + i % 8, i));
    return out;
}

std::string WriteDump(const std::string& name, int packets) {
    static const std::vector<codec::Bytes> templates = Packets();
    std::string path = (bench::ScratchDir() / name).string();
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < packets; ++i) {
        const codec::Bytes& packet = templates[static_cast<size_t>(i) % templates.size()];
        const auto header = logformat::EntryHeader(static_cast<uint32_t>(packet.size()));
        out.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
        out.write(reinterpret_cast<const char*>(packet.data()), static_cast<std::streamsize>(packet.size()));
    }
    if (!out.flush()) throw std::runtime_error("host_bench: cannot write " + path);
    return path;
}

struct Files {
    std::string shortDump = WriteDump("host_bench_short.dat", kShort);
    std::string longDump = WriteDump("host_bench_long.dat", kLong);
    std::string state = (bench::ScratchDir() / "host_bench_state.json").string();
    ~Files() {
        for (const std::string& path : {shortDump, longDump, state}) std::remove(path.c_str());
    }
};

Files& TheFiles() {
    static std::unique_ptr<Files> files;
    if (!files) {
        files = std::make_unique<Files>();
        bench::AtExit([] { files.reset(); });
    }
    return *files;
}

// The counter the log window showed at the end, from --state.
std::string Counter(const std::string& statePath) {
    QFile file(QString::fromStdString(statePath));
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QJsonObject state = QJsonDocument::fromJson(file.readAll()).object();
    return state["labels"].toObject()["countpos"].toString().toStdString();
}

// One run of the host replaying dump; its wall-clock nanoseconds, or -1
// with why in failure when it failed or did not end with the log full.
double HostRun(const std::string& dump, bool visible, std::string& failure) {
    Files& files = TheFiles();
    std::remove(files.state.c_str());
    std::vector<std::string> args = {bench::ProgramDir() + "/commlog-host",
                                     "-NetTap",
                                     "--feed",
                                     "replay:" + dump,
                                     "--capacity",
                                     std::to_string(kCapacity),
                                     "--do",
                                     "feed",
                                     "--state",
                                     files.state,
                                     "--exit"};
    if (visible) args.insert(args.begin() + 2, "--show");
    bool ok = false;
    const double ns = bench::WallNs([&] { ok = bench::Finish(bench::Start(args, false)); });
    if (!ok) {
        failure = "commlog-host failed";
        return -1;
    }
    if (Counter(files.state).find(std::to_string(kCapacity)) == std::string::npos) {
        failure = "the log did not fill";
        return -1;
    }
    return ns;
}

// Nanoseconds per packet of the long file beyond the short one.
double PerPacket(bool visible, std::string& failure) {
    Files& files = TheFiles();
    const double shortRun = HostRun(files.shortDump, visible, failure);
    const double longRun = HostRun(files.longDump, visible, failure);
    if (shortRun < 0 || longRun < 0) return 0;
    if (longRun <= shortRun) failure = "the long replay took no longer than the short one";
    return (longRun - shortRun) / (kLong - kShort);
}

void VisibleVsHidden(benchmark::State& state) {
    TheFiles();
    std::string failure;
    bench::RunPairs(
        state, [&] { return PerPacket(true, failure); }, [&] { return PerPacket(false, failure); });
    if (!failure.empty()) state.SkipWithError(failure.c_str());
}

}  // namespace

// A pair is eight runs of the host, some 4 s; the five processes give five.
BENCHMARK(VisibleVsHidden)
    ->Name("host.visible_vs_hidden")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
