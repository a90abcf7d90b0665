// Google Benchmark results read back from their JSON output: per benchmark
// the fastest of its repetitions (the "min" statistic), else their median,
// else its single run when it was not repeated.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace report {

struct Result {
    double nanoseconds = 0;                  // real time per iteration
    std::map<std::string, double> counters;  // items_per_second, user counters ...
    std::string error;                       // set when the benchmark reported one
};

struct Context {
    int cpus = 0;
    double mhz = 0;
    std::vector<double> loadAverage;
};

class Results {
public:
    // Adds the benchmarks of one JSON file; false with a message on failure.
    bool Load(const std::string& path, std::string& message);

    // By run name, e.g. "capture.hidden/10".
    const Result* Find(const std::string& name) const;
    const Context& MachineContext() const { return context_; }

private:
    std::map<std::string, Result> results_;
    std::map<std::string, int> rank_;  // how the result above was chosen
    Context context_;
};

}  // namespace report
