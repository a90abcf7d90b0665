// Capture of 20-row packets into a visible window with auto-roll on, so
// that every stored packet is shown before capture returns and drawn with
// the next frame, next to the same captures into a hidden window. The
// event loop runs after every packet, or after every 256 (as the
// reference host's channel hands them over), in both. Run it on a real X
// server (run-all.sh starts Xvfb): the offscreen platform draws far
// cheaper than a screen does. Wall-clock time: the X server's part counts.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <map>
#include <memory>
#include <vector>

#include "bench/BenchForm.h"
#include "bench/BenchMain.h"
#include "bench/BenchPackets.h"
#include "bench/Pairs.h"

namespace {

constexpr int kRows = 20;
constexpr int kFields = 10;
constexpr int32_t kCapacity = 1000;
// Captures per block: some 30 ms visible, a few frames' worth, so a block
// holds as many frames as the time it takes; a whole number of turns of 256.
constexpr int kBlock = 2048;

// Quotes that change from packet to packet, as live traffic does.
const std::vector<codec::Bytes>& Packets() {
    static const std::vector<codec::Bytes> packets = [] {
        std::vector<codec::Bytes> out;
        out.reserve(16);
        for (int32_t i = 0; i < 16; ++i)
            out.push_back(bench::TablePacket(kRows, kFields, codec::BodyFormat::Biz1, 330300 + i % 8, i));
        return out;
    }();
    return packets;
}

bench::BenchForm& FullForm(bool visible) {
    static std::map<bool, std::unique_ptr<bench::BenchForm>> forms;
    auto& slot = forms[visible];
    if (!slot) {
        slot = std::make_unique<bench::BenchForm>();
        bench::AtExit([&slot] { slot.reset(); });
        slot->Form().SetMaxRecords(kCapacity);
        for (int32_t i = 0; i < kCapacity; ++i)
            slot->Capture(Packets()[static_cast<size_t>(i) % Packets().size()]);
        if (visible) slot->Show();
        QCoreApplication::processEvents();
    }
    return *slot;
}

// perTurn captures, then one turn of the event loop, until a block is done.
double CaptureBlock(bench::BenchForm& form, int perTurn) {
    const auto& packets = Packets();
    return bench::WallNs([&] {
               for (int i = 0; i < kBlock; ++i) {
                   form.Capture(packets[static_cast<size_t>(i) % packets.size()]);
                   if ((i + 1) % perTurn == 0) QCoreApplication::processEvents();
               }
           }) /
           kBlock;
}

void VisibleVsHidden(benchmark::State& state) {
    bench::BenchForm& visible = FullForm(true);
    bench::BenchForm& hidden = FullForm(false);
    if (!visible.Form().isVisible() || hidden.Form().isVisible())
        state.SkipWithError("window visibility is not as asked");
    const int perTurn = static_cast<int>(state.range(0));
    bench::RunPairs(
        state, [&] { return CaptureBlock(visible, perTurn); }, [&] { return CaptureBlock(hidden, perTurn); });
    if (visible.Form().CurIndex() != kCapacity - 1) state.SkipWithError("auto-roll did not follow");
    state.counters["captures_per_s"] =
        state.counters["figure_ns"] > 0 ? 1e9 / state.counters["figure_ns"] : 0;
}

}  // namespace

// Argument: packets per event-loop turn.
BENCHMARK(VisibleVsHidden)
    ->Name("autoroll.visible_vs_hidden")
    ->Arg(1)
    ->Arg(256)
    ->Unit(benchmark::kMillisecond);
