// Heap bytes a stored record costs beyond its packet bytes: the heap in use
// before and after storing N records through capture, window hidden.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/BenchForm.h"
#include "bench/BenchMain.h"
#include "support/HeapUsage.h"

namespace {

constexpr int32_t kRecords = 100000;

void HeapPerRecord(benchmark::State& state) {
    const auto packetSize = static_cast<size_t>(state.range(0));
    const std::vector<uint8_t> packet(packetSize, 0x5A);
    double overhead = 0;
    for (auto _ : state) {
        bench::FormOptions options;
        options.headerUnpacker = false;
        auto form = std::make_unique<bench::BenchForm>(options);
        form->Form().SetMaxRecords(kRecords);
        // One capture first, so the counter's label text exists either way.
        form->Form().AddPacket(packet.data(), static_cast<int32_t>(packetSize));
        form->Form().EmptyStore();
        const size_t before = support::LiveHeapBytes();
        for (int32_t i = 0; i < kRecords; ++i)
            form->Form().AddPacket(packet.data(), static_cast<int32_t>(packetSize));
        const size_t after = support::LiveHeapBytes();
        if (form->Form().Records().Count() != kRecords) state.SkipWithError("records lost");
        overhead = (static_cast<double>(after) - static_cast<double>(before)) / kRecords -
                   static_cast<double>(packetSize);
    }
    state.counters["heap_bytes_per_record"] = overhead;
}

}  // namespace

BENCHMARK(HeapPerRecord)
    ->Name("memory.heap_per_record")
    ->Arg(1)
    ->Arg(256)
    ->Arg(1024)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", bench::Fastest);
