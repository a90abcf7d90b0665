// The filter's exact hit: among 10,000 patterns against among 10.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchMain.h"
#include "cominfo/TCommFilter.h"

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

void ExactHit(benchmark::State& state) {
    const auto n = static_cast<size_t>(state.range(0));
    const std::vector<std::string> patterns = FunctionNumbers(n);
    std::string value;
    for (const std::string& p : patterns) value += p + ",";
    TCommFilter filter("/nonexistent/filter_log.ini");
    filter.LoadFromValue(value);
    if (filter.Functions().size() != n) state.SkipWithError("patterns lost");

    // The same number of lookups in both sizes, in a shuffled order, so
    // neither the branch predictor nor the cache learns one key.
    std::vector<std::string> keys;
    while (keys.size() < 4096) keys.push_back(patterns[keys.size() % n]);
    std::shuffle(keys.begin(), keys.end(), std::mt19937(9));
    size_t i = 0;
    for (auto _ : state) {
        const bool hit = filter.Matches(keys[i++ & (keys.size() - 1)]);
        if (!hit) state.SkipWithError("an exact pattern missed");
    }
}

}  // namespace

BENCHMARK(ExactHit)
    ->Name("filter.exact_hit")
    ->Arg(10)->Arg(10000)
    ->ComputeStatistics("min", bench::Fastest);
