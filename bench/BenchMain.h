// Support shared by the benchmark programs: the Qt application they all
// need, and clean-ups that must run while it still exists.
#pragma once

#include <functional>

namespace bench {

// Runs fn after the benchmarks, before the QApplication goes. Benchmarks
// keep costly set-ups (full stores, shown windows) alive across the calls
// Google Benchmark makes, and hand their teardown here.
void AtExit(std::function<void()> fn);

}  // namespace bench
