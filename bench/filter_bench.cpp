// The filter's exact hit: among 10,000 patterns next to among 10.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchMain.h"
#include "bench/Pairs.h"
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

}  // namespace

BENCHMARK(ExactHitLargeVsSmall)->Name("filter.exact_hit_10000_vs_10");
