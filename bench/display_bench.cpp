// Showing a body of 100,000 rows and 10 fields, next to the decode alone
// of the same packet; and emptying the grid that holds it, next
// to showing it. Each figure and its baseline are measured in pairs.
#include <benchmark/benchmark.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <map>
#include <memory>

#include "bench/BenchForm.h"
#include "bench/BenchMain.h"
#include "bench/BenchPackets.h"
#include "bench/Pairs.h"
#include "codec/TBizUnpacker.h"
#include "codec/TX7CommDataUnpacker.h"
#include "support/Controls.h"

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
        support::Control<QCheckBox>(slot->Form(), "atutoroll").setChecked(false);
        slot->Capture(bench::TablePacket(kRows, kFields, format, 330300));
        slot->Capture(bench::TablePacket(3, kFields, format, 330300));
        slot->Show();
    }
    return *slot;
}

// Lets the window catch up, as the event loop would between repaints.
void Settle() { QCoreApplication::processEvents(); }

bool ShowsBigRecord(TfrmComminfo& form) { return support::Grid(form).RowCount() == kRows + 1; }

// ShowRecord of the big record after a ClearGrid, as FormPaint runs it; with
// reshape, from the grid of a small record, so the grid grows within it.
double ShowBig(TfrmComminfo& form, bool reshape) {
    form.ClearGrid();
    if (reshape) {
        form.ShowRecord(kSmall);
        form.ClearGrid();
    }
    Settle();
    return bench::TimeNs([&] { form.ShowRecord(kBig); });
}

// The decode alone: the header unpacker unpacking the packet, the body
// unpacker opening its main body, and every value of every row read once,
// by field index, through the unpacker. Nothing is looked up by name and
// nothing is stored.
class Decode {
public:
    explicit Decode(codec::BodyFormat format) : packet_(bench::TablePacket(kRows, kFields, format, 330300)) {
        if (format == codec::BodyFormat::Biz1)
            body_ = std::make_unique<TBiz1Unpacker>();
        else
            body_ = std::make_unique<TBiz2Unpacker>();
    }
    double Run() {
        return bench::TimeNs([&] {
            if (!header_.Unpack(packet_.data(), static_cast<int32_t>(packet_.size()))) return;
            body_->Open(header_.GetBizBody(), header_.GetBizLength());
            for (body_->First(); !body_->Eof(); body_->Next()) {
                for (int32_t j = 0; j < body_->GetFieldCount(); ++j) {
                    Variant value = body_->GetField(Variant(j))->GetValue();
                    benchmark::DoNotOptimize(value);
                }
            }
        });
    }
    bool Opened() { return body_->GetRowCount() == kRows; }

private:
    codec::Bytes packet_;
    TX7CommDataUnpacker header_;
    std::unique_ptr<IBizUnpacker> body_;
};

void ShowVsDecode(benchmark::State& state, bool reshape) {
    TfrmComminfo& form = DisplayForm(FormatOf(state)).Form();
    Decode decode(FormatOf(state));
    bench::RunPairs(
        state, [&] { return ShowBig(form, reshape); }, [&] { return decode.Run(); });
    if (!ShowsBigRecord(form)) state.SkipWithError("the big record is not on display");
    if (!decode.Opened()) state.SkipWithError("the packet did not decode");
}

void ShowSameShapeVsDecode(benchmark::State& state) { ShowVsDecode(state, false); }
void ShowReshapedVsDecode(benchmark::State& state) { ShowVsDecode(state, true); }

// ClearGrid of the grid holding the big record, next to showing it.
void ClearVsShow(benchmark::State& state) {
    TfrmComminfo& form = DisplayForm(FormatOf(state)).Form();
    bench::RunPairs(
        state,
        [&] {
            form.ClearGrid();
            form.ShowRecord(kBig);
            Settle();
            return bench::TimeNs([&] { form.ClearGrid(); });
        },
        [&] { return ShowBig(form, false); });
    form.ClearGrid();
    if (!support::Grid(form).Cells(1, kRows).empty()) state.SkipWithError("the grid was not emptied");
}

}  // namespace

// Argument: the body format, 1 or 2. A pair (four blocks) takes some 0.1 s.
BENCHMARK(ShowSameShapeVsDecode)
    ->Name("display.show_vs_decode")
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK(ShowReshapedVsDecode)
    ->Name("display.show_reshaped_vs_decode")
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK(ClearVsShow)
    ->Name("display.clear_vs_show")
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
