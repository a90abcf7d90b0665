// Captures per second with the window on screen (offscreen platform) and
// auto-roll on, so that every stored packet is painted before capture
// returns, against the same captures into a hidden window.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <map>
#include <memory>
#include <vector>

#include "bench/BenchForm.h"
#include "bench/BenchMain.h"
#include "bench/BenchPackets.h"

namespace {

constexpr int kRows = 20;
constexpr int kFields = 10;
constexpr int32_t kCapacity = 1000;

const std::vector<codec::Bytes>& Packets() {
    static const std::vector<codec::Bytes> packets = [] {
        std::vector<codec::Bytes> out;
        for (int32_t fn = 330300; fn < 330308; ++fn)
            out.push_back(bench::TablePacket(kRows, kFields, codec::BodyFormat::Biz1, fn));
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
        for (int32_t i = 0; i < kCapacity; ++i) slot->Capture(Packets()[static_cast<size_t>(i) % Packets().size()]);
        if (visible) slot->Show();
        QCoreApplication::processEvents();
    }
    return *slot;
}

// The host delivers packets from its event loop, so the loop runs between
// two captures in both cases.
void Captures(benchmark::State& state, bool visible) {
    bench::BenchForm& form = FullForm(visible);
    if (form.Form().isVisible() != visible) state.SkipWithError("window visibility is not as asked");
    const auto& packets = Packets();
    size_t i = 0;
    for (auto _ : state) {
        form.Capture(packets[i++ % packets.size()]);
        QCoreApplication::processEvents();
    }
    if (visible && form.Form().FCurIndex != kCapacity - 1) state.SkipWithError("auto-roll did not follow");
    state.SetItemsProcessed(state.iterations());
}

void CapturesVisible(benchmark::State& state) { Captures(state, true); }
void CapturesHidden(benchmark::State& state) { Captures(state, false); }

}  // namespace

BENCHMARK(CapturesVisible)
    ->Name("autoroll.visible")
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", bench::Fastest);
BENCHMARK(CapturesHidden)
    ->Name("autoroll.hidden")
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", bench::Fastest);
