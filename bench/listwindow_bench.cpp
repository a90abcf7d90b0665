// The record list window over a full store: its first paint after Ctrl+L
// and scrolling from top to bottom over 1,000,000 records, and capture with
// the list open and following, both windows visible, next to capture with
// only the log window visible. Run it on a real X server (run-all.sh starts
// Xvfb): the offscreen platform draws far cheaper than a screen does.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "bench/BenchForm.h"
#include "bench/BenchMain.h"
#include "bench/BenchPackets.h"
#include "bench/Pairs.h"
#include "cominfo/list/TfrmRecordList.h"
#include "support/Controls.h"

namespace {

bool Smoke() {
    const char* smoke = std::getenv("COMMLOG_BENCH_SMOKE");
    return smoke && *smoke && *smoke != '0';
}

// The big store: a million records (twenty thousand in a smoke run), one
// body row each, so that every row has a summary to decode.
int32_t BigCount() { return Smoke() ? 20000 : 1000000; }

using Clock = std::chrono::steady_clock;
double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

bench::BenchForm& BigForm() {
    static std::unique_ptr<bench::BenchForm> form;
    if (!form) {
        form = std::make_unique<bench::BenchForm>();
        bench::AtExit([] { form.reset(); });
        std::vector<codec::Bytes> packets;
        packets.reserve(16);
        for (int32_t i = 0; i < 16; ++i)
            packets.push_back(bench::TablePacket(1, 6, codec::BodyFormat::Biz1, 330300 + i % 8, i));
        form->Form().SetMaxRecords(BigCount());
        for (int32_t i = 0; i < BigCount(); ++i)
            form->Capture(packets[static_cast<size_t>(i) % packets.size()]);
        form->Show();
        QCoreApplication::processEvents();
    }
    return *form;
}

QWidget* OpenList(bench::BenchForm& form) {
    QTest::keyClick(&form.Form(), Qt::Key_L, Qt::ControlModifier);
    return form.Form().RecordList();
}

void CloseList(bench::BenchForm& form) {
    delete form.Form().RecordList();
    QCoreApplication::processEvents();
}

// From Ctrl+L to the list's pixels: made, shown, exposed and painted.
void FirstPaint(benchmark::State& state) {
    bench::BenchForm& form = BigForm();
    std::vector<double> ms;
    for (auto _ : state) {
        CloseList(form);
        const Clock::time_point start = Clock::now();
        QWidget* list = OpenList(form);
        if (!list || !QTest::qWaitForWindowExposed(list)) {
            state.SkipWithError("the list was not shown");
            return;
        }
        // Exposing the window has drawn it; this draws anything still due.
        list->repaint();
        ms.push_back(MsSince(start));
    }
    CloseList(form);
    state.counters["first_paint_ms"] = bench::Median(ms);
    state.counters["records"] = BigCount();
}

// Frames spread evenly from the top row to the last, as a drag of the
// scroll bar shows them: each frame's rows are new to the list, decoded,
// drawn and put on the screen before the next.
void ScrollTopToBottom(benchmark::State& state) {
    bench::BenchForm& form = BigForm();
    QWidget* list = OpenList(form);
    if (!list || !QTest::qWaitForWindowExposed(list)) {
        state.SkipWithError("the list was not shown");
        return;
    }
    auto& table = support::Control<QTableView>(*list, "recordList");
    QScrollBar* bar = table.verticalScrollBar();
    constexpr int kFrames = 240;
    std::vector<double> frameMs;
    for (auto _ : state) {
        frameMs.clear();
        for (int frame = 0; frame < kFrames; ++frame) {
            // The list draws at most one frame per refresh: a frame asked
            // for sooner is held, and would cost nothing here.
            std::this_thread::sleep_for(std::chrono::milliseconds(17));
            const Clock::time_point start = Clock::now();
            bar->setValue(static_cast<int>(static_cast<int64_t>(bar->maximum()) * frame / (kFrames - 1)));
            table.viewport()->repaint();
            frameMs.push_back(MsSince(start));
        }
    }
    if (bar->value() != bar->maximum()) state.SkipWithError("the scroll did not reach the last row");
    double total = 0;
    for (double f : frameMs) total += f;
    std::sort(frameMs.begin(), frameMs.end());
    state.counters["frame_ms"] = total / static_cast<double>(frameMs.size());
    state.counters["frame_ms_p95"] = frameMs[frameMs.size() * 95 / 100];
    state.counters["frames_per_s"] = 1000.0 * static_cast<double>(frameMs.size()) / total;
    CloseList(form);
}

constexpr int32_t kCapacity = 1000;
constexpr int kBlock = 2000;

// Requests and their answers in turn, 20-row bodies: every other capture
// pairs, and the list redraws the request's row.
const std::vector<codec::Bytes>& TablePackets() {
    static const std::vector<codec::Bytes> packets = [] {
        std::vector<codec::Bytes> out;
        for (int32_t i = 0; i < 16; ++i) {
            codec::Packet packet;
            packet.header.functionNo = 330300 + i / 2 % 8;
            packet.header.senderMark = 7;
            packet.header.packetMark = i / 2;
            packet.header.response = i % 2 == 1;
            packet.body = bench::TableBody(20, 10, codec::BodyFormat::Biz1, i);
            out.push_back(codec::EncodePacket(packet));
        }
        return out;
    }();
    return packets;
}

// A full, visible log window with auto-roll on, with the list open and
// following beside it or without one.
bench::BenchForm& FullForm(bool withList) {
    static std::map<bool, std::unique_ptr<bench::BenchForm>> forms;
    auto& slot = forms[withList];
    if (!slot) {
        slot = std::make_unique<bench::BenchForm>();
        bench::AtExit([&slot] { slot.reset(); });
        slot->Form().SetMaxRecords(kCapacity);
        for (int32_t i = 0; i < kCapacity; ++i)
            slot->Capture(TablePackets()[static_cast<size_t>(i) % TablePackets().size()]);
        slot->Show();
        // As auto-roll leaves a window that was visible while it filled.
        support::Control<QPushButton>(slot->Form(), "lastbtn").click();
        if (withList) {
            QWidget* list = OpenList(*slot);
            // CaptureFollowing checks the list is shown.
            if (list) (void)QTest::qWaitForWindowExposed(list);
        }
        QCoreApplication::processEvents();
    }
    return *slot;
}

double CaptureBlock(bench::BenchForm& form) {
    const auto& packets = TablePackets();
    return bench::TimeNs([&] {
               for (int i = 0; i < kBlock; ++i) {
                   form.Capture(packets[static_cast<size_t>(i) % packets.size()]);
                   QCoreApplication::processEvents();
               }
           }) /
           kBlock;
}

void CaptureFollowing(benchmark::State& state) {
    bench::BenchForm& withList = FullForm(true);
    bench::BenchForm& alone = FullForm(false);
    QWidget* list = withList.Form().RecordList();
    if (!list || !list->isVisible() || !withList.Form().isVisible() || !alone.Form().isVisible()) {
        state.SkipWithError("the windows are not shown as asked");
        return;
    }
    bench::RunPairs(
        state, [&] { return CaptureBlock(withList); }, [&] { return CaptureBlock(alone); });
    if (!static_cast<TfrmRecordList*>(list)->Following()) state.SkipWithError("the list stopped following");
    auto& table = support::Control<QTableView>(*list, "recordList");
    if (table.currentIndex().row() != kCapacity - 1) state.SkipWithError("the list did not follow");
    state.counters["captures_per_s"] =
        state.counters["figure_ns"] > 0 ? 1e9 / state.counters["figure_ns"] : 0;
}

}  // namespace

BENCHMARK(FirstPaint)->Name("list.first_paint")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(ScrollTopToBottom)->Name("list.scroll_top_to_bottom")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(CaptureFollowing)->Name("list.capture_following_vs_log_only")->Unit(benchmark::kMillisecond);
