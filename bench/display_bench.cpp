// Showing a body of 100,000 rows and 10 fields, next to the body unpacker
// alone decoding the same rows; and emptying the grid that holds it, next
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

// The body unpacker alone decoding the same body, with every call the
// display makes on it and nothing else: open, the field names, then per
// row every field by index for its name, by name for the field, its type
// and its value.
class BodyDecode {
public:
    explicit BodyDecode(codec::BodyFormat format) : body_(bench::TableBody(kRows, kFields, format)) {
        if (format == codec::BodyFormat::Biz1)
            unpacker_ = std::make_unique<TBiz1Unpacker>();
        else
            unpacker_ = std::make_unique<TBiz2Unpacker>();
    }
    double Run() {
        return bench::TimeNs([&] {
            unpacker_->Open(body_.data(), static_cast<int32_t>(body_.size()));
            benchmark::DoNotOptimize(unpacker_->GetField(Variant("error_info"))->GetValue());
            for (int32_t i = 0; i < unpacker_->GetFieldCount(); ++i)
                benchmark::DoNotOptimize(unpacker_->GetField(Variant(i))->GetName());
            unpacker_->First();
            while (!unpacker_->Eof()) {
                for (int32_t j = 0; j < unpacker_->GetFieldCount(); ++j) {
                    const Variant key(unpacker_->GetField(Variant(j))->GetName());
                    IBizField* field = unpacker_->GetField(key);
                    if (field->GetFieldType() == 'R') {
                        benchmark::DoNotOptimize(field->GetRawLength());
                        continue;
                    }
                    Variant value = field->GetValue();
                    benchmark::DoNotOptimize(value);
                }
                unpacker_->Next();
            }
        });
    }
    bool Opened() { return unpacker_->GetRowCount() == kRows; }

private:
    codec::Bytes body_;
    std::unique_ptr<IBizUnpacker> unpacker_;
};

void ShowVsDecode(benchmark::State& state, bool reshape) {
    TfrmComminfo& form = DisplayForm(FormatOf(state)).Form();
    BodyDecode decode(FormatOf(state));
    bench::RunPairs(
        state, [&] { return ShowBig(form, reshape); }, [&] { return decode.Run(); });
    if (!ShowsBigRecord(form)) state.SkipWithError("the big record is not on display");
    if (!decode.Opened()) state.SkipWithError("body did not open");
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

// Argument: the body format, 1 or 2. A pair takes some 0.4 s.
BENCHMARK(ShowSameShapeVsDecode)
    ->Name("display.show_vs_decode")
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6);
BENCHMARK(ShowReshapedVsDecode)
    ->Name("display.show_reshaped_vs_decode")
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6);
BENCHMARK(ClearVsShow)
    ->Name("display.clear_vs_show")
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6);
