// The figures the benchmarks must reach, each against its baseline from
// the same run, and how each one is judged.
#pragma once

#include <string>
#include <vector>

#include "bench/report/Results.h"

namespace report {

enum class Kind {
    TimeAtMost,     // figure time / baseline time <= limit
    RateAtLeast,    // throughput: baseline time / figure time >= limit
    DriftAtMost,    // (figure / baseline) / (figure2 / baseline2) <= limit
    CounterAtMost,  // figure counter <= limit
    TimeInfo,       // figure time / baseline time; no goal
    ShareOf,        // figure time as a share of baseline time; no goal
    RateInfo,       // per second, figure against baseline; no goal
};

struct Goal {
    Kind kind;
    std::string label;
    std::string figure;    // benchmark run names
    std::string baseline;
    double limit = 0;
    std::string counter;   // CounterAtMost; RateAtLeast: the bytes per iteration
    std::string figure2;   // DriftAtMost
    std::string baseline2;
    std::string unit = "B";  // CounterAtMost: the counter's unit
};

const std::vector<Goal>& Goals();

enum class Verdict { Pass, Miss, Info, Missing };

// One line of the table, every cell as text.
struct Line {
    std::string figure, value, baseline, ratio, goal, result;
    Verdict verdict = Verdict::Info;
};

Line Evaluate(const Goal& goal, const Results& results);

}  // namespace report
