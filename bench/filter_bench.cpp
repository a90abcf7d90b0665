// The capture filter's exact hit: among 10,000 patterns next to among 10.
// The filter language's tests next to the same tests written by hand over
// the same records.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchMain.h"
#include "bench/Pairs.h"
#include "cominfo/TCommFilter.h"
#include "logformat/AsciiCase.h"
#include "logformat/Filter.h"
#include "logformat/FunctionPatterns.h"

namespace {

// n distinct function numbers of four to six digits, in no particular order.
std::vector<std::string> FunctionNumbers(size_t n) {
    std::vector<std::string> numbers;
    std::mt19937 random(8);
    std::uniform_int_distribution<int> pick(1000, 999999);
    while (numbers.size() < n) {
        std::string text = std::to_string(pick(random));
        if (std::find(numbers.begin(), numbers.end(), text) == numbers.end()) numbers.push_back(text);
    }
    return numbers;
}

// A filter of n patterns and 4096 lookups of them in a shuffled order, so
// neither the branch predictor nor the cache learns one key.
struct Lookups {
    explicit Lookups(size_t n) : patterns(FunctionNumbers(n)), filter("/nonexistent/filter_log.ini") {
        std::string value;
        for (const std::string& p : patterns) value += p + ",";
        filter.LoadFromValue(value);
        while (keys.size() < 4096) keys.push_back(patterns[keys.size() % n]);
        std::shuffle(keys.begin(), keys.end(), std::mt19937(9));
    }
    // Nanoseconds per lookup over all the keys; misses counted.
    double Run() {
        return bench::TimeNs([&] {
                   for (const std::string& key : keys) misses += filter.Matches(key) ? 0 : 1;
               }) /
               static_cast<double>(keys.size());
    }
    std::vector<std::string> patterns;
    TCommFilter filter;
    std::vector<std::string> keys;
    int misses = 0;
};

// An exact hit among 10,000 patterns, next to one among 10.
void ExactHitLargeVsSmall(benchmark::State& state) {
    Lookups large(10000);
    Lookups small(10);
    if (large.filter.Functions().size() != 10000 || small.filter.Functions().size() != 10)
        state.SkipWithError("patterns lost");
    bench::RunPairs(
        state, [&] { return large.Run(); }, [&] { return small.Run(); });
    if (large.misses + small.misses != 0) state.SkipWithError("an exact pattern missed");
}

// A body of 10 fields by 20 rows, the amounts in the last field.
class BenchBody final : public logformat::FilterBody {
public:
    explicit BenchBody(int seed) {
        for (int f = 0; f < 10; ++f) names_.push_back(f == 9 ? "amount" : "field" + std::to_string(f));
        for (int r = 0; r < 20; ++r)
            for (int f = 0; f < 10; ++f) cells_.push_back(std::to_string((seed * 31 + r * 7 + f) % 1000));
    }
    size_t FieldCount() const override { return names_.size(); }
    std::string_view FieldName(size_t field) const override { return names_[field]; }
    bool Masked(size_t) const override { return false; }
    size_t RowCount() const override { return 20; }
    std::string_view Cell(size_t row, size_t field, std::string&) const override {
        return cells_[row * 10 + field];
    }

private:
    std::vector<std::string> names_;
    std::vector<std::string> cells_;
};

class BenchRecord final : public logformat::FilterRecord {
public:
    explicit BenchRecord(int seed) : functionNo_(331000 + seed % 100), body_(seed) {}
    logformat::FilterValue Field(logformat::FilterField field, std::string&) const override {
        if (field == logformat::FilterField::FunctionNo) return logformat::FilterValue::Of(functionNo_);
        return logformat::FilterValue::Absent();
    }
    const logformat::FilterBody* Body(logformat::FilterBodyKind kind) const override {
        return kind == logformat::FilterBodyKind::Main ? &body_ : nullptr;
    }
    bool SearchPrintedText(const logformat::FilterTextTest&) const override { return false; }

private:
    double functionNo_;
    BenchBody body_;
};

struct Records {
    Records() {
        for (int i = 0; i < 4096; ++i) all.emplace_back(i * 7919 % 4096);
    }
    // Nanoseconds per record for test over all of them; hits counted.
    template <class Test>
    double Run(Test&& test, long& hits) const {
        return bench::TimeNs([&] {
                   for (const BenchRecord& record : all) hits += test(record) ? 1 : 0;
               }) /
               static_cast<double>(all.size());
    }
    std::vector<BenchRecord> all;
};

// fn == N next to --function N's test: the number's decimal text through
// the function patterns.
void FunctionNoVsPatterns(benchmark::State& state) {
    Records records;
    const logformat::Filter filter = *logformat::ParseFilter("fn == 331042").filter;
    const logformat::FunctionPatterns patterns = logformat::FunctionPatterns::FromValue("331042");
    long language = 0;
    long direct = 0;
    bench::RunPairs(
        state, [&] { return records.Run([&](const BenchRecord& r) { return filter.Matches(r); }, language); },
        [&] {
            return records.Run(
                [&](const BenchRecord& r) {
                    std::string scratch;
                    const logformat::FilterValue value = r.Field(logformat::FilterField::FunctionNo, scratch);
                    char digits[16];
                    const auto end =
                        std::to_chars(digits, digits + sizeof digits, static_cast<int32_t>(value.number)).ptr;
                    return patterns.Matches(std::string_view(digits, static_cast<size_t>(end - digits)));
                },
                direct);
        });
    if (language != direct || language == 0) state.SkipWithError("the two tests disagree");
}

// As commlog-dump holds a --field test: a name and a value read at run time.
struct FieldTest {
    std::string name;
    std::string value;
};

// --field's loop over both bodies, out of line. The body is this file's
// final class, so the compiler calls its members directly, as commlog-dump's
// loop calls its table's; the evaluator, built apart, calls them virtually.
[[gnu::noinline]] bool HasFieldValue(const logformat::FilterRecord& r, const FieldTest& test) {
    std::string scratch;
    for (const logformat::FilterBodyKind kind :
         {logformat::FilterBodyKind::Main, logformat::FilterBodyKind::Other}) {
        const logformat::FilterBody* body = r.Body(kind);
        if (body == nullptr) continue;
        for (size_t f = 0; f < body->FieldCount(); ++f) {
            if (body->Masked(f) || !logformat::EqualsIgnoreCase(body->FieldName(f), test.name)) continue;
            for (size_t row = 0; row < body->RowCount(); ++row)
                if (body->Cell(row, f, scratch) == test.value) return true;
        }
    }
    return false;
}

// any.amount == "V" next to --field amount=V's loop over both bodies.
void BodyFieldVsLoop(benchmark::State& state) {
    Records records;
    const logformat::Filter filter = *logformat::ParseFilter("any.amount == \"517\"").filter;
    const FieldTest test{"amount", "517"};
    long language = 0;
    long direct = 0;
    bench::RunPairs(
        state, [&] { return records.Run([&](const BenchRecord& r) { return filter.Matches(r); }, language); },
        [&] { return records.Run([&](const BenchRecord& r) { return HasFieldValue(r, test); }, direct); });
    if (language != direct || language == 0) state.SkipWithError("the two tests disagree");
}

}  // namespace

BENCHMARK(ExactHitLargeVsSmall)->Name("filter.exact_hit_10000_vs_10");
BENCHMARK(FunctionNoVsPatterns)->Name("filter.language_fn_vs_patterns");
BENCHMARK(BodyFieldVsLoop)->Name("filter.language_body_vs_loop");
