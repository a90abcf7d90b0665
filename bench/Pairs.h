// A figure and its baseline measured next to each other. A shared machine
// changes speed by more than a goal allows within one run, so a ratio of
// two figures measured at different moments can fail on speed alone. Each
// iteration runs four blocks next to each other, figure, baseline,
// baseline, figure, and takes one ratio from them, the figure's two blocks
// over the baseline's two: neither the order (a block run after the other
// kind finds the caches as that one left them) nor a steady change of the
// machine's speed favours either side.
//   figure_ns, baseline_ns  the median time per operation of their blocks
//   ratio                   the median of figure / baseline over the pairs
//   ratio_q1, ratio_q3      the quartiles of those ratios: their spread
//   figure_q1, figure_q3    the quartiles of the figure's blocks
//   pairs                   how many such ratios there were
// The process runs on one core throughout (bench/Pinning.h), so a pair's
// two blocks share that core's caches and clock.
#pragma once

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace bench {

// The value a share q (0 to 1) of values lie at or below, interpolated
// between neighbouring ranks.
inline double Quantile(std::vector<double> values, double q) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const double at = q * static_cast<double>(values.size() - 1);
    const auto below = static_cast<size_t>(at);
    if (below + 1 >= values.size()) return values.back();
    const double share = at - static_cast<double>(below);
    return values[below] * (1 - share) + values[below + 1] * share;
}

inline double Median(std::vector<double> values) { return Quantile(std::move(values), 0.5); }

// Nanoseconds of processor time the calling thread spends in fn, its
// system time (page faults, say) included. Time the thread waits while
// another process has the core is not in it: on a loaded machine that wait
// is the neighbours' work, not the product's. For work that waits on
// another process or on a device, use WallNs.
template <class Fn>
double TimeNs(Fn&& fn) {
    timespec start{}, end{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
    fn();
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
    return static_cast<double>(end.tv_sec - start.tv_sec) * 1e9 +
           static_cast<double>(end.tv_nsec - start.tv_nsec);
}

// Nanoseconds of wall-clock time fn takes, waits included.
template <class Fn>
double WallNs(Fn&& fn) {
    const auto start = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
}

// figure() and baseline() each run one block and answer its nanoseconds
// per operation, timing only what they mean to compare. A block should be
// short (tens of microseconds to a few milliseconds) so many pairs fit in
// a run and a busy moment of the machine spoils few of them.
template <class Figure, class Baseline>
void RunPairs(benchmark::State& state, Figure&& figure, Baseline&& baseline) {
    std::vector<double> figures, baselines, ratios;
    for (auto _ : state) {
        const double f1 = figure();
        const double b1 = baseline();
        const double b2 = baseline();
        const double f2 = figure();
        figures.insert(figures.end(), {f1, f2});
        baselines.insert(baselines.end(), {b1, b2});
        if (b1 + b2 > 0) ratios.push_back((f1 + f2) / (b1 + b2));
    }
    state.counters["figure_ns"] = Median(figures);
    state.counters["baseline_ns"] = Median(baselines);
    state.counters["ratio"] = Median(ratios);
    state.counters["ratio_q1"] = Quantile(ratios, 0.25);
    state.counters["ratio_q3"] = Quantile(ratios, 0.75);
    state.counters["figure_q1"] = Quantile(figures, 0.25);
    state.counters["figure_q3"] = Quantile(figures, 0.75);
    state.counters["pairs"] = static_cast<double>(ratios.size());
}

}  // namespace bench
