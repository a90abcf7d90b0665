// A figure and its baseline measured next to each other. A shared machine
// changes speed by more than a goal allows within one run, so a ratio of
// two figures measured at different moments can fail on speed alone. Each
// iteration runs one block of the figure and one of the baseline, the
// order alternating, and the ratio is taken per neighbouring pair:
//   figure_ns, baseline_ns  the median time per operation of their blocks
//   ratio                   the median of figure / baseline over the pairs
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace bench {

inline double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// Nanoseconds fn takes.
template <class Fn>
double TimeNs(Fn&& fn) {
    const auto start = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
}

// figure() and baseline() each run one block and answer its nanoseconds
// per operation, timing only what they mean to compare.
template <class Figure, class Baseline>
void RunPairs(benchmark::State& state, Figure&& figure, Baseline&& baseline) {
    std::vector<double> figures, baselines, ratios;
    bool figureFirst = true;
    for (auto _ : state) {
        double f = 0;
        double b = 0;
        if (figureFirst) {
            f = figure();
            b = baseline();
        } else {
            b = baseline();
            f = figure();
        }
        figureFirst = !figureFirst;
        figures.push_back(f);
        baselines.push_back(b);
        if (b > 0) ratios.push_back(f / b);
    }
    state.counters["figure_ns"] = Median(figures);
    state.counters["baseline_ns"] = Median(baselines);
    state.counters["ratio"] = Median(ratios);
}

}  // namespace bench
