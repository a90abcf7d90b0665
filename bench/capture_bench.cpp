// Capture with the window hidden, against the bare work it cannot avoid:
// allocate a zero-filled copy, copy, free the evicted one, in a ring of
// the same capacity. And capture through the header unpacker and a filter,
// with the unpack and the filter timed on their own for their shares.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bench/BenchForm.h"
#include "bench/BenchMain.h"
#include "bench/BenchPackets.h"
#include "cominfo/TCommFilter.h"
#include "codec/TX7CommDataUnpacker.h"

namespace {

constexpr size_t kPacketSize = 256;
constexpr int32_t kFilterCapacity = 10000;

// Zero-filled bytes as the store gets them, the fastest way this libc has.
struct NewZeroed {
    static uint8_t* Allocate(size_t n) {
        void* bytes = ::operator new(n, std::nothrow);
        if (bytes) std::memset(bytes, 0, n);
        return static_cast<uint8_t*>(bytes);
    }
    static void Free(uint8_t* bytes) { ::operator delete(bytes); }
};

// The obvious way, for comparison: glibc's calloc bypasses its thread
// cache, so a full ring pays for the arena on every packet.
struct Calloc {
    static uint8_t* Allocate(size_t n) { return static_cast<uint8_t*>(std::calloc(n, 1)); }
    static void Free(uint8_t* bytes) { std::free(bytes); }
};

// A ring of owned copies, the least any store of the same capacity does.
template <class Bytes>
class BareRing {
public:
    BareRing(size_t capacity, const uint8_t* packet, size_t size) : slots_(capacity), size_(size) {
        for (size_t i = 0; i < capacity; ++i) Store(packet);
    }
    ~BareRing() {
        for (uint8_t* slot : slots_) Bytes::Free(slot);
    }
    BareRing(const BareRing&) = delete;
    BareRing& operator=(const BareRing&) = delete;

    void Store(const uint8_t* packet) {
        Bytes::Free(slots_[next_]);
        uint8_t* copy = Bytes::Allocate(size_);
        std::memcpy(copy, packet, size_);
        slots_[next_] = copy;
        if (++next_ == slots_.size()) next_ = 0;
    }

private:
    std::vector<uint8_t*> slots_;
    size_t size_;
    size_t next_ = 0;
};

const codec::Bytes& Packet256() {
    static const codec::Bytes packet = bench::SizedPacket(kPacketSize, 600001);
    return packet;
}

// Kept across Google Benchmark's calls: filling a million records once is enough.
template <class T, class Make>
T& Kept(std::map<int64_t, std::unique_ptr<T>>& kept, int64_t key, Make make) {
    auto& slot = kept[key];
    if (!slot) {
        slot = make();
        bench::AtExit([&slot] { slot.reset(); });
    }
    return *slot;
}

bench::BenchForm& FullForm(int64_t capacity, const bench::FormOptions& options) {
    static std::map<int64_t, std::unique_ptr<bench::BenchForm>> forms;
    const int64_t key = capacity * 2 + (options.headerUnpacker ? 1 : 0);
    return Kept(forms, key, [&] {
        auto form = std::make_unique<bench::BenchForm>(options);
        form->Form().SetMaxRecords(static_cast<int32_t>(capacity));
        for (int64_t i = 0; i < capacity; ++i) form->Capture(Packet256());
        return form;
    });
}

void CaptureHidden(benchmark::State& state) {
    bench::FormOptions options;
    options.headerUnpacker = false;
    bench::BenchForm& form = FullForm(state.range(0), options);
    const codec::Bytes& packet = Packet256();
    for (auto _ : state) form.Capture(packet);
    if (form.Form().FRecords.Count() != state.range(0)) state.SkipWithError("store not at capacity");
    state.SetItemsProcessed(state.iterations());
}

template <class Bytes>
void CaptureBareRing(benchmark::State& state) {
    static std::map<int64_t, std::unique_ptr<BareRing<Bytes>>> rings;
    const codec::Bytes& packet = Packet256();
    BareRing<Bytes>& ring = Kept(rings, state.range(0), [&] {
        return std::make_unique<BareRing<Bytes>>(static_cast<size_t>(state.range(0)), packet.data(), packet.size());
    });
    for (auto _ : state) {
        ring.Store(packet.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

// 100 patterns, half exact, half with "?", none matching the packets
// below: every packet is unpacked, filtered in full and stored.
std::string HundredPatterns() {
    std::string value;
    for (int i = 0; i < 50; ++i) value += std::to_string(2000 + i * 3) + ",";
    for (int i = 0; i < 50; ++i) value += std::to_string(30 + i) + "??;";
    return value;
}

const std::vector<codec::Bytes>& FilteredPackets() {
    static const std::vector<codec::Bytes> packets = [] {
        std::vector<codec::Bytes> out;
        for (int32_t fn : {600001, 600002, 331100, 410301, 4001, 90001, 7, 200100})
            out.push_back(bench::SizedPacket(kPacketSize, fn));
        return out;
    }();
    return packets;
}

void CaptureUnpackFilter(benchmark::State& state) {
    bench::FormOptions options;
    options.filterPatterns = HundredPatterns();
    bench::BenchForm& form = FullForm(kFilterCapacity, options);
    const auto& packets = FilteredPackets();
    const int32_t before = form.Form().FRecords.Count();
    size_t i = 0;
    for (auto _ : state) form.Capture(packets[i++ % packets.size()]);
    if (form.Form().FRecords.Count() != before) state.SkipWithError("a packet was filtered out");
    state.SetItemsProcessed(state.iterations());
}

void UnpackOnly(benchmark::State& state) {
    TX7CommDataUnpacker unpacker;
    const auto& packets = FilteredPackets();
    size_t i = 0;
    for (auto _ : state) {
        const codec::Bytes& p = packets[i++ % packets.size()];
        unpacker.Unpack(p.data(), static_cast<int32_t>(p.size()));
        benchmark::DoNotOptimize(unpacker.GetFunctionNo());
    }
}

void FilterOnly(benchmark::State& state) {
    TCommFilter filter("/nonexistent/filter_log.ini");
    filter.LoadFromValue(HundredPatterns());
    const int32_t functions[] = {600001, 600002, 331100, 410301, 4001, 90001, 7, 200100};
    size_t i = 0;
    for (auto _ : state) {
        const bool hit = filter.Matches(std::to_string(functions[i++ % std::size(functions)]));
        benchmark::DoNotOptimize(hit);
    }
}

}  // namespace

BENCHMARK(CaptureHidden)
    ->Name("capture.hidden")
    ->Arg(10)->Arg(10000)->Arg(1000000)
    ->ComputeStatistics("min", bench::Fastest);
BENCHMARK(CaptureBareRing<NewZeroed>)
    ->Name("capture.bare_ring")
    ->Arg(10)->Arg(10000)->Arg(1000000)
    ->ComputeStatistics("min", bench::Fastest);
BENCHMARK(CaptureBareRing<Calloc>)
    ->Name("capture.bare_ring_calloc")
    ->Arg(10000)
    ->ComputeStatistics("min", bench::Fastest);
BENCHMARK(CaptureUnpackFilter)
    ->Name("capture.unpack_filter")
    ->ComputeStatistics("min", bench::Fastest);
BENCHMARK(UnpackOnly)
    ->Name("capture.part.unpack")
    ->ComputeStatistics("min", bench::Fastest);
BENCHMARK(FilterOnly)
    ->Name("capture.part.filter")
    ->ComputeStatistics("min", bench::Fastest);
