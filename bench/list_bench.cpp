// The record list's engine over a store of 1,000,000 records of the
// reference format, requests and their answers: pairing them when the list
// opens next to the header unpacks alone; a header-field filter next to
// the unpacks and the one getter it reads; a body-field filter next to the
// body decode it needs; how long the event loop waits while a filter runs
// and capture goes on; the heap a record costs the list.
#include <benchmark/benchmark.h>
#include <time.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchForm.h"
#include "bench/BenchMain.h"
#include "bench/BenchPackets.h"
#include "bench/Pairs.h"
#include "cominfo/list/RecordList.h"
#include "support/HeapUsage.h"

namespace {

// A smoke run (run-all.sh --smoke, in every test build) stores fewer.
const int32_t kRecords = std::getenv("COMMLOG_BENCH_SMOKE") ? 20000 : 1000000;
// Requests waiting for their answers at any moment, and distinct packets.
constexpr int kInFlight = 64;
constexpr int kDistinct = 4096;

// A request or its answer: function, packet mark and a 2-row body differ
// from one pair to the next.
codec::Bytes TrafficPacket(int pair, bool response) {
    codec::Packet packet;
    packet.header.functionNo = 330000 + pair % 97;
    packet.header.senderMark = 7;
    packet.header.packetMark = pair;
    packet.header.response = response;
    packet.header.arInfo = "trade#1";
    packet.body = bench::TableBody(2, 5, pair % 2 ? codec::BodyFormat::Biz1 : codec::BodyFormat::Biz2, pair);
    return codec::EncodePacket(packet);
}

// Each request's answer comes kInFlight packets later.
bench::BenchForm& Store() {
    static std::unique_ptr<bench::BenchForm> form;
    if (!form) {
        // The window's save dialog watches the working directory and reads
        // its icons again, on the event loop, whenever a file there changes:
        // in a busy directory that would be timed with the event loop below.
        static QTemporaryDir quiet;
        if (quiet.isValid()) QDir::setCurrent(quiet.path());
        form = std::make_unique<bench::BenchForm>();
        bench::AtExit([] { form.reset(); });
        std::vector<codec::Bytes> requests, answers;
        for (int pair = 0; pair < kDistinct; ++pair) {
            requests.push_back(TrafficPacket(pair, false));
            answers.push_back(TrafficPacket(pair, true));
        }
        form->Form().SetMaxRecords(kRecords);
        for (int32_t i = 0; i < kRecords; ++i) {
            const int step = i / 2;
            const bool answer = (i % 2) == 1;
            const int pair = answer ? (step - kInFlight / 2 + kDistinct) % kDistinct : step % kDistinct;
            form->Capture(answer ? answers[static_cast<size_t>(pair)] : requests[static_cast<size_t>(pair)]);
        }
    }
    return *form;
}

recordlist::RecordSource& Source() { return Store().Form().ListSource(); }

double PerRecord(double ns) { return ns / kRecords; }

// The header unpack of every stored record and nothing else.
double UnpackAll() {
    recordlist::RecordSource& source = Source();
    IX7CommDataUnpacker& header = *source.HeaderUnpacker();
    return PerRecord(bench::TimeNs([&] {
        for (int32_t i = 0; i < source.Count(); ++i) {
            const recordlist::RecordBytes record = source.At(i);
            benchmark::DoNotOptimize(header.Unpack(record.data, record.size));
        }
    }));
}

void PairingVsUnpack(benchmark::State& state) {
    Store();
    bench::RunPairs(
        state,
        [] {
            std::unique_ptr<recordlist::RecordList> list;
            const double ns =
                // Every record paired before the constructor returns.
                bench::TimeNs([&] {
                    list = std::make_unique<recordlist::RecordList>(Source(), std::chrono::hours(1));
                });
            if (list->Pair(kRecords - 1).kind != recordlist::PairInfo::Kind::Answers) return 0.0;
            return PerRecord(ns);
        },
        UnpackAll);
}

// Runs text over the whole store, as the event loop would, in one go.
double FilterAll(recordlist::RecordList& list, const std::string& text, int32_t expected) {
    const double ns = bench::TimeNs([&] {
        if (!list.ApplyFilter(text).ok) return;
        while (!list.RunFilterSlice(std::chrono::seconds(10))) {
        }
    });
    return list.RowCount() == expected ? PerRecord(ns) : 0.0;
}

recordlist::RecordList& OpenList() {
    static std::unique_ptr<recordlist::RecordList> list;
    if (!list) {
        list = std::make_unique<recordlist::RecordList>(Source(), std::chrono::hours(1));
        bench::AtExit([] { list.reset(); });
    }
    return *list;
}

void HeaderFilterVsUnpack(benchmark::State& state) {
    recordlist::RecordList& list = OpenList();
    recordlist::RecordSource& source = Source();
    IX7CommDataUnpacker& header = *source.HeaderUnpacker();
    // One function of the 97: about a 97th of the records.
    int32_t expected = 0;
    for (int32_t i = 0; i < kRecords; ++i) {
        const recordlist::RecordBytes record = source.At(i);
        header.Unpack(record.data, record.size);
        if (header.GetFunctionNo() == 330005) ++expected;
    }
    bench::RunPairs(
        state, [&] { return FilterAll(list, "fn == 330005", expected); },
        [&] {
            return PerRecord(bench::TimeNs([&] {
                for (int32_t i = 0; i < source.Count(); ++i) {
                    const recordlist::RecordBytes record = source.At(i);
                    header.Unpack(record.data, record.size);
                    benchmark::DoNotOptimize(header.GetFunctionNo() == 330005);
                }
            }));
        });
}

// What answering body.NAME takes at the least: the header unpacked, the
// body opened by the unpacker its first byte picks, the field names read
// to find NAME, and NAME's value in every row.
double BodyDecodeAll(const std::string& name, const std::string& value, int32_t& matches) {
    recordlist::RecordSource& source = Source();
    IX7CommDataUnpacker& header = *source.HeaderUnpacker();
    matches = 0;
    return PerRecord(bench::TimeNs([&] {
        for (int32_t i = 0; i < source.Count(); ++i) {
            const recordlist::RecordBytes record = source.At(i);
            if (!header.Unpack(record.data, record.size)) continue;
            const uint8_t* body = header.GetBizBody();
            const int32_t length = header.GetBizLength();
            if (!body || length <= 0) continue;
            IBizUnpacker& unpacker =
                body[0] >= 0x21 && body[0] <= 0x2F ? *source.Biz2Unpacker() : *source.Biz1Unpacker();
            unpacker.Open(body, length);
            int32_t column = -1;
            const int32_t fields = unpacker.GetFieldCount();
            for (int32_t f = 0; f < fields; ++f)
                if (unpacker.GetField(Variant(f))->GetName() == name) column = f;
            if (column < 0) continue;
            bool found = false;
            for (unpacker.First(); !unpacker.Eof() && !found; unpacker.Next())
                found = unpacker.GetField(Variant(column))->GetValue().ToText() == value;
            if (found) ++matches;
        }
    }));
}

void BodyFilterVsDecode(benchmark::State& state) {
    recordlist::RecordList& list = OpenList();
    const std::string name = "stock_code";
    int32_t expected = 0;
    BodyDecodeAll(name, "none", expected);
    bench::RunPairs(
        state, [&] { return FilterAll(list, "body.stock_code == \"none\"", expected); },
        [&] {
            int32_t matches = 0;
            return BodyDecodeAll(name, "none", matches);
        });
}

// Nanoseconds of processor time this thread has used.
double ThreadNs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

double P99(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, values.size() * 99 / 100)];
}

// The event loop's longest waits while a body-field filter runs over the
// store and a packet is captured every millisecond: a timer of 1 ms notes
// each time it gets its turn. The wait is wall-clock time; beside it, the
// processor time the thread spent in it, which leaves out the time the
// machine's other processes had the core.
void EventLoopWhileFiltering(benchmark::State& state) {
    recordlist::RecordList& list = OpenList();
    const codec::Bytes packet = TrafficPacket(1, false);
    std::vector<double> gaps, busy;
    for (auto _ : state) {
        gaps.clear();
        busy.clear();
        QElapsedTimer clock;
        QTimer tick;
        tick.setInterval(1);
        qint64 last = 0;
        double lastBusy = 0;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            const double used = ThreadNs();
            gaps.push_back(static_cast<double>(now - last) / 1e6);
            busy.push_back((used - lastBusy) / 1e6);
            last = now;
            lastBusy = used;
            Store().Capture(packet);
        });
        if (!list.ApplyFilter("body.stock_code == \"none\" or latency > 1000000").ok) {
            state.SkipWithError("the filter did not parse");
            return;
        }
        clock.start();
        lastBusy = ThreadNs();
        tick.start();
        while (list.FilterRunning()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        tick.stop();
    }
    if (gaps.empty()) return;
    state.counters["wait_p99_ms"] = P99(gaps);
    state.counters["wait_max_ms"] = *std::max_element(gaps.begin(), gaps.end());
    state.counters["busy_p99_ms"] = P99(busy);
}

// The heap the list takes per record while open (pairs, marks, the keys of
// waiting requests), and the 8 bytes of each record's block that hold its
// time, over the records packet(i) makes.
template <typename Packet>
void ListHeapPerRecord(benchmark::State& state, Packet packet) {
    const int32_t kCount = std::min(kRecords, 100000);
    double perRecord = 0;
    for (auto _ : state) {
        bench::FormOptions options;
        auto form = std::make_unique<bench::BenchForm>(options);
        form->Form().SetMaxRecords(kCount);
        for (int32_t i = 0; i < kCount; ++i) form->Capture(packet(i));
        const size_t before = support::LiveHeapBytes();
        auto list =
            std::make_unique<recordlist::RecordList>(form->Form().ListSource(), std::chrono::hours(1));
        const size_t after = support::LiveHeapBytes();
        // The time's bytes counted in full, though the allocator's rounding
        // of a copy's block often takes them at no cost.
        perRecord = (static_cast<double>(after) - static_cast<double>(before)) / kCount +
                    static_cast<double>(RecordStore::kTimeBytes);
    }
    state.counters["list_bytes_per_record"] = perRecord;
}

// Traffic whose requests wait on 2,048 keys.
void ListHeapPerRecordTraffic(benchmark::State& state) {
    ListHeapPerRecord(state, [](int32_t i) { return TrafficPacket(i % kDistinct, (i % 2) == 1); });
}

// The worst case: every record a request never answered, each with a key
// of its own, so every record's key waits.
void ListHeapPerRecordUnanswered(benchmark::State& state) {
    ListHeapPerRecord(state, [](int32_t i) { return TrafficPacket(i, false); });
}

}  // namespace

BENCHMARK(PairingVsUnpack)->Name("list.pairing_vs_unpack")->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(HeaderFilterVsUnpack)
    ->Name("list.header_filter_vs_unpack")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6);
BENCHMARK(BodyFilterVsDecode)
    ->Name("list.body_filter_vs_decode")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4);
BENCHMARK(EventLoopWhileFiltering)
    ->Name("list.event_loop_while_filtering")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(ListHeapPerRecordTraffic)
    ->Name("list.heap_per_record")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(ListHeapPerRecordUnanswered)
    ->Name("list.heap_per_record_unanswered")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
