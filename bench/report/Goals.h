// The figures the benchmarks must reach, each against its baseline measured
// next to it, and how each one is judged.
#pragma once

#include <string>
#include <vector>

#include "bench/report/Results.h"

namespace report {

// Pair kinds read one benchmark that measured its figure and its baseline
// next to each other (bench/Pairs.h): its counters figure_ns, baseline_ns
// and ratio, the median of the ratios of neighbouring blocks, and their
// quartiles ratio_q1 and ratio_q3. The other
// kinds set two benchmarks' times against each other (commlog-dump's runs
// of whole programs, which take seconds each).
enum class Kind {
    PairAtMost,            // ratio <= limit
    PairInfo,              // ratio; no goal
    PairRateAtLeast,       // throughput: baseline / figure (1 / ratio) >= limit; counter: the bytes
    PairDriftAtMost,       // ratio <= limit, of a pair whose figure and baseline are ratios
    PairPerSecondAtLeast,  // 1e9 / figure_ns >= limit operations per second
    PairPerSecondInfo,     // 1e9 / figure_ns operations per second; no goal
    TimeAtMost,            // figure time / baseline time <= limit
    RateAtLeast,           // throughput: baseline time / figure time >= limit
    TimeInfo,              // figure time / baseline time; no goal
    CounterAtMost,         // figure counter <= limit
    ShareOf,               // figure time as a share of baseline time; no goal
};

struct Goal {
    Kind kind;
    std::string label;
    std::string figure;    // benchmark run names
    std::string baseline;  // kinds that are not pairs
    double limit = 0;
    std::string counter;     // CounterAtMost; the rate kinds: the bytes per operation
    std::string figure2;     // unused
    std::string baseline2;   // unused
    std::string unit = "B";  // CounterAtMost: the counter's unit
};

const std::vector<Goal>& Goals();

enum class Verdict { Pass, Miss, Info, Missing };

// One line of the table, every cell as text. spread: where the middle half
// of a pair's ratios lay (their quartiles), "-" for the other kinds.
struct Line {
    std::string figure, value, baseline, ratio, spread = "-", goal, result;
    Verdict verdict = Verdict::Info;
};

Line Evaluate(const Goal& goal, const Results& results);

}  // namespace report
