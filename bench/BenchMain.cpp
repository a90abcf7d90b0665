// main() of every benchmark program: a QApplication on the offscreen
// platform (windows, labels and the grid need one), bound to one core
// before any thread starts, then Google Benchmark.
#include "bench/BenchMain.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/Pinning.h"

namespace bench {

namespace {
std::vector<std::function<void()>>& Cleanups() {
    static std::vector<std::function<void()>> cleanups;
    return cleanups;
}
}  // namespace

void AtExit(std::function<void()> fn) { Cleanups().push_back(std::move(fn)); }

double Fastest(const std::vector<double>& runs) {
    return runs.empty() ? 0 : *std::min_element(runs.begin(), runs.end());
}

}  // namespace bench

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::string core;
    bench::PinToQuietCore(core);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::AddCustomContext("commlog_cpu", core);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    auto& cleanups = bench::Cleanups();
    std::for_each(cleanups.rbegin(), cleanups.rend(), [](auto& cleanup) { cleanup(); });
    cleanups.clear();
    return 0;
}
