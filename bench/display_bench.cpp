// Showing a body of 100,000 rows and 10 fields, against the body unpacker
// alone walking the same rows and turning every value into text; and
// emptying the grid that holds it.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <map>
#include <memory>

#include "bench/BenchForm.h"
#include "bench/BenchMain.h"
#include "bench/BenchPackets.h"
#include "codec/TBizUnpacker.h"

namespace {

constexpr int kRows = 100000;
constexpr int kFields = 10;
constexpr int32_t kBig = 0;    // the record of kRows rows
constexpr int32_t kSmall = 1;  // a record of 3 rows, to start from another grid shape

codec::BodyFormat FormatOf(const benchmark::State& state) {
    return state.range(0) == 2 ? codec::BodyFormat::Biz2 : codec::BodyFormat::Biz1;
}

// A shown window holding the big record and a small one.
bench::BenchForm& DisplayForm(codec::BodyFormat format) {
    static std::map<codec::BodyFormat, std::unique_ptr<bench::BenchForm>> forms;
    auto& slot = forms[format];
    if (!slot) {
        slot = std::make_unique<bench::BenchForm>();
        bench::AtExit([&slot] { slot.reset(); });
        slot->Form().atutoroll->setChecked(false);
        slot->Capture(bench::TablePacket(kRows, kFields, format, 330300));
        slot->Capture(bench::TablePacket(3, kFields, format, 330300));
        slot->Show();
    }
    return *slot;
}

// Lets the window catch up, as the event loop would between repaints.
void Settle() { QCoreApplication::processEvents(); }

bool ShowsBigRecord(TfrmComminfo& form) { return form.StringGrid1->RowCount() == kRows + 1; }

void ShowRecordSameShape(benchmark::State& state) {
    TfrmComminfo& form = DisplayForm(FormatOf(state)).Form();
    form.ShowRecord(kBig);
    for (auto _ : state) {
        state.PauseTiming();
        form.ClearGrid();
        Settle();
        state.ResumeTiming();
        form.ShowRecord(kBig);
    }
    if (!ShowsBigRecord(form)) state.SkipWithError("the big record is not on display");
    state.SetItemsProcessed(state.iterations() * kRows);
}

void ShowRecordReshaped(benchmark::State& state) {
    TfrmComminfo& form = DisplayForm(FormatOf(state)).Form();
    for (auto _ : state) {
        state.PauseTiming();
        form.ClearGrid();
        form.ShowRecord(kSmall);
        form.ClearGrid();
        Settle();
        state.ResumeTiming();
        form.ShowRecord(kBig);
    }
    if (!ShowsBigRecord(form)) state.SkipWithError("the big record is not on display");
    state.SetItemsProcessed(state.iterations() * kRows);
}

void WalkBody(benchmark::State& state) {
    const codec::BodyFormat format = FormatOf(state);
    const codec::Bytes body = bench::TableBody(kRows, kFields, format);
    std::unique_ptr<IBizUnpacker> unpacker;
    if (format == codec::BodyFormat::Biz1) {
        unpacker = std::make_unique<TBiz1Unpacker>();
    } else {
        unpacker = std::make_unique<TBiz2Unpacker>();
    }
    for (auto _ : state) {
        unpacker->Open(body.data(), static_cast<int32_t>(body.size()));
        unpacker->First();
        while (!unpacker->Eof()) {
            for (int32_t j = 0; j < unpacker->GetFieldCount(); ++j) {
                std::string text = unpacker->GetField(Variant(j))->GetValue().ToText();
                benchmark::DoNotOptimize(text.data());
            }
            unpacker->Next();
        }
    }
    if (unpacker->GetRowCount() != kRows) state.SkipWithError("body did not open");
    state.SetItemsProcessed(state.iterations() * kRows);
}

void ClearFilledGrid(benchmark::State& state) {
    TfrmComminfo& form = DisplayForm(FormatOf(state)).Form();
    for (auto _ : state) {
        state.PauseTiming();
        form.ClearGrid();
        form.ShowRecord(kBig);
        Settle();
        state.ResumeTiming();
        form.ClearGrid();
    }
    if (!form.StringGrid1->Cells(1, kRows).empty()) state.SkipWithError("the grid was not emptied");
    state.SetItemsProcessed(state.iterations() * kRows);
}

}  // namespace

// Argument: the body format, 1 or 2.
BENCHMARK(ShowRecordSameShape)
    ->Name("display.show_record")
    ->Arg(1)->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", bench::Fastest);
BENCHMARK(ShowRecordReshaped)
    ->Name("display.show_record_reshaped")
    ->Arg(1)->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", bench::Fastest);
BENCHMARK(WalkBody)
    ->Name("display.walk_body")
    ->Arg(1)->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", bench::Fastest);
BENCHMARK(ClearFilledGrid)
    ->Name("display.clear_grid")
    ->Arg(1)->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", bench::Fastest);
