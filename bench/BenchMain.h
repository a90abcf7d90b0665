// Support shared by the benchmark programs: the Qt application they all
// need, and clean-ups that must run while it still exists.
#pragma once

#include <functional>
#include <vector>

namespace bench {

// The "min" statistic of repeated runs: interference from the rest of the
// machine only ever adds time, so the fastest run is the steadiest figure.
double Fastest(const std::vector<double>& runs);

// Runs fn after the benchmarks, before the QApplication goes. Benchmarks
// keep costly set-ups (full stores, shown windows) alive across the calls
// Google Benchmark makes, and hand their teardown here.
void AtExit(std::function<void()> fn);

}  // namespace bench
