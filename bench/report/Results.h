// Google Benchmark results read back from their JSON output, of one or
// more runs of each program: per benchmark, the median over all its runs
// (each process and each repetition one run) of its time and of each
// counter, and its fastest run's time.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace report {

struct Result {
    double nanoseconds = 0;                  // real time per iteration, the median of the runs
    double fastest = 0;                      // real time per iteration, the fastest run
    std::map<std::string, double> counters;  // items_per_second, user counters ...: medians
    int runs = 0;
    std::string error;  // set when a run reported one
};

struct Context {
    int cpus = 0;
    double mhz = 0;
    std::vector<double> loadAverage;
    // Per program, the core it ran on (bench/Pinning.h), e.g. "capture_bench 3".
    std::vector<std::string> cores;
};

class Results {
public:
    // Adds the benchmarks of one JSON file; false with a message on failure.
    bool Load(const std::string& path, std::string& message);

    // By run name, e.g. "capture.hidden/10".
    const Result* Find(const std::string& name) const;
    const Context& MachineContext() const { return context_; }

private:
    struct Runs {
        std::vector<double> nanoseconds;
        std::map<std::string, std::vector<double>> counters;
        std::string error;
    };
    std::map<std::string, Runs> runs_;
    std::map<std::string, Result> results_;  // made from runs_ on each Load
    Context context_;
};

}  // namespace report
