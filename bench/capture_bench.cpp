// Capture with the window hidden, next to the bare work it cannot avoid:
// allocate a zero-filled copy, copy, free the evicted one, in a ring of
// the same capacity; capture while the store still fills, next to a full
// store. And capture through the header unpacker and a filter, with the
// unpack and the filter timed on their own for their shares.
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
#include "bench/Pairs.h"
#include "codec/TX7CommDataUnpacker.h"
#include "cominfo/TCommFilter.h"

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

// The same packet from sources at every offset in a page, for the timed
// copies (bench/BenchPackets.h says why).
bench::SpreadPacket& Spread256() {
    static bench::SpreadPacket spread(Packet256());
    return spread;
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

// Operations per block of a pair: long enough for the clock, short enough
// that many pairs fit in a run.
constexpr int kBlock = 2000;

template <class Bytes>
BareRing<Bytes>& Ring(int64_t capacity) {
    static std::map<int64_t, std::unique_ptr<BareRing<Bytes>>> rings;
    const codec::Bytes& packet = Packet256();
    return Kept(rings, capacity, [&] {
        return std::make_unique<BareRing<Bytes>>(static_cast<size_t>(capacity), packet.data(), packet.size());
    });
}

template <class Bytes>
double RingBlock(BareRing<Bytes>& ring) {
    bench::SpreadPacket& packet = Spread256();
    return bench::TimeNs([&] {
               for (int i = 0; i < kBlock; ++i) {
                   ring.Store(packet.Next());
                   benchmark::ClobberMemory();
               }
           }) /
           kBlock;
}

double CaptureBlock(bench::BenchForm& form) {
    bench::SpreadPacket& packet = Spread256();
    return bench::TimeNs([&] {
               for (int i = 0; i < kBlock; ++i) form.Capture(packet.Next(), packet.Size());
           }) /
           kBlock;
}

bench::BenchForm& HiddenFull(int64_t capacity) {
    bench::FormOptions options;
    options.headerUnpacker = false;
    return FullForm(capacity, options);
}

void CaptureHidden(benchmark::State& state) {
    bench::BenchForm& form = HiddenFull(state.range(0));
    bench::SpreadPacket& packet = Spread256();
    for (auto _ : state) form.Capture(packet.Next(), packet.Size());
    if (form.Form().Records().Count() != state.range(0)) state.SkipWithError("store not at capacity");
    state.SetItemsProcessed(state.iterations());
}

// Capture into a full store behind a hidden window, next to the bare ring.
void CaptureHiddenVsRing(benchmark::State& state) {
    bench::BenchForm& form = HiddenFull(state.range(0));
    BareRing<NewZeroed>& ring = Ring<NewZeroed>(state.range(0));
    bench::RunPairs(
        state, [&] { return CaptureBlock(form); }, [&] { return RingBlock(ring); });
    if (form.Form().Records().Count() != state.range(0)) state.SkipWithError("store not at capacity");
}

// Capture against its ring at one capacity, in four blocks next to each
// other as a pair takes them.
double CaptureOverRing(int64_t capacity) {
    bench::BenchForm& form = HiddenFull(capacity);
    BareRing<NewZeroed>& ring = Ring<NewZeroed>(capacity);
    const double c1 = CaptureBlock(form);
    const double r1 = RingBlock(ring);
    const double r2 = RingBlock(ring);
    const double c2 = CaptureBlock(form);
    return (c1 + c2) / (r1 + r2);
}

// The capture ratio at 1,000,000 next to the ratio at 10: measured apart,
// seconds from each other, the two ratios met different neighbours (a
// store of 1,000,000 misses the cache, and how much that costs depends on
// how busy the machine's memory is just then).
void DriftOfRatio(benchmark::State& state) {
    bench::RunPairs(
        state, [] { return CaptureOverRing(1000000); }, [] { return CaptureOverRing(10); });
    if (HiddenFull(1000000).Form().Records().Count() != 1000000 ||
        HiddenFull(10).Form().Records().Count() != 10)
        state.SkipWithError("store not at capacity");
}

// The bare ring taking calloc, next to the one taking operator new.
void RingCallocVsNew(benchmark::State& state) {
    BareRing<Calloc>& calloc = Ring<Calloc>(state.range(0));
    BareRing<NewZeroed>& ring = Ring<NewZeroed>(state.range(0));
    bench::RunPairs(
        state, [&] { return RingBlock(calloc); }, [&] { return RingBlock(ring); });
}

// Capture into a hidden window whose store is still filling, so the
// counter's text changes with every packet, next to a full store's. The
// full store holds as many records as the filling one reaches: a store
// of 10,000 records fits the processor's cache and one of 200,000 does not,
// which alone makes a capture some 15% dearer.
void FillingVsFull(benchmark::State& state) {
    constexpr int32_t kRoom = 200000;  // records before the store is emptied again, off the clock
    static std::unique_ptr<bench::BenchForm> filling;
    if (!filling) {
        bench::FormOptions options;
        options.headerUnpacker = false;
        filling = std::make_unique<bench::BenchForm>(options);
        filling->Form().SetMaxRecords(kRoom + kBlock);
        bench::AtExit([] { filling.reset(); });
    }
    bench::BenchForm& full = HiddenFull(kRoom);
    bench::RunPairs(
        state,
        [&] {
            if (filling->Form().Records().Count() >= kRoom) filling->Form().EmptyStore();
            return CaptureBlock(*filling);
        },
        [&] { return CaptureBlock(full); });
    if (filling->Form().Records().Count() >= filling->Form().MaxRecords())
        state.SkipWithError("the store filled up");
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
    const int32_t before = form.Form().Records().Count();
    size_t i = 0;
    for (auto _ : state) form.Capture(packets[i++ % packets.size()]);
    if (form.Form().Records().Count() != before) state.SkipWithError("a packet was filtered out");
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

// The ratios of the capacity lines move with the neighbours' work over
// seconds, so they are sampled for longer than the half second others get.
BENCHMARK(CaptureHiddenVsRing)->Name("capture.hidden_vs_ring")->Arg(10)->Arg(10000)->Arg(1000000)->MinTime(2);
BENCHMARK(RingCallocVsNew)->Name("capture.ring_calloc_vs_new")->Arg(10000);
BENCHMARK(DriftOfRatio)->Name("capture.drift_1000000_vs_10")->MinTime(2);
BENCHMARK(FillingVsFull)->Name("capture.filling_vs_full");
// Single figures for the shares below, which are information only.
BENCHMARK(CaptureHidden)->Name("capture.hidden")->Arg(10000)->ComputeStatistics("min", bench::Fastest);
BENCHMARK(CaptureUnpackFilter)->Name("capture.unpack_filter")->ComputeStatistics("min", bench::Fastest);
BENCHMARK(UnpackOnly)->Name("capture.part.unpack")->ComputeStatistics("min", bench::Fastest);
BENCHMARK(FilterOnly)->Name("capture.part.filter")->ComputeStatistics("min", bench::Fastest);
