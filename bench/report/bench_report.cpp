// Prints one table of every benchmark figure with its baseline from the
// same run, the ratio and the goal.
//   bench_report [--smoke] RESULT.json...   |   bench_report --version
// Exit status: 0 when every goal is met, 1 when one is missed, 2 when a
// result is missing or a file cannot be read. With --smoke (a run too short
// to judge) missed goals are shown but do not fail.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/report/Goals.h"
#include "bench/report/Results.h"
#include "commlog/Version.h"

namespace {

// Measures every column over the heading and all lines first, then prints, so the cells line up.
void PrintTable(const std::vector<report::Line>& lines) {
    // The heading is a Line too: its seven texts fill the string members in declaration order,
    // which ties this list to the struct's layout.
    std::vector<report::Line> all = {{"Figure", "Value", "Baseline", "Ratio", "Spread", "Goal", "Result"}};
    all.insert(all.end(), lines.begin(), lines.end());
    // Widths count bytes, as printf's field widths do.
    size_t w[7] = {};
    for (const report::Line& l : all) {
        const std::string* cells[7] = {&l.figure, &l.value, &l.baseline, &l.ratio,
                                       &l.spread, &l.goal,  &l.result};
        for (int i = 0; i < 7; ++i) w[i] = std::max(w[i], cells[i]->size());
    }
    for (size_t row = 0; row < all.size(); ++row) {
        const report::Line& l = all[row];
        // Figure and goal are left-aligned, the columns between them right-aligned; the last
        // column is not padded.
        std::printf("%-*s  %*s  %*s  %*s  %*s  %-*s  %s\n", int(w[0]), l.figure.c_str(), int(w[1]),
                    l.value.c_str(), int(w[2]), l.baseline.c_str(), int(w[3]), l.ratio.c_str(), int(w[4]),
                    l.spread.c_str(), int(w[5]), l.goal.c_str(), l.result.c_str());
        if (row == 0) {
            // 12 is the six two-space gaps between the seven columns; the rule below the heading
            // spans those and all cells.
            size_t width = 12;
            for (size_t cell : w) width += cell;
            std::printf("%s\n", std::string(width, '-').c_str());
        }
    }
}

}  // namespace

// Loads every file into one Results before judging any goal, since a goal's figure and baseline
// may come from different programs' files and repeated runs must pool into one median.
int main(int argc, char** argv) {
    bool smoke = false;
    report::Results results;
    int files = 0;
    // Options may stand anywhere among the paths, and --version ends the program as soon as it is
    // reached. Any other argument is taken as a file name.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("bench_report %s\n", commlog::kVersion);
            return 0;
        }
        if (std::strcmp(argv[i], "--smoke") == 0) {
            smoke = true;
            continue;
        }
        std::string message;
        // One unreadable file stops the report, so no table is printed from part of the input.
        if (!results.Load(argv[i], message)) {
            std::fprintf(stderr, "bench_report: %s\n", message.c_str());
            return 2;
        }
        ++files;
    }
    if (files == 0) {
        std::fprintf(stderr, "usage: bench_report [--smoke] RESULT.json...\n");
        return 2;
    }

    std::vector<report::Line> lines;
    int missed = 0;
    int missing = 0;
    for (const report::Goal& goal : report::Goals()) {
        lines.push_back(report::Evaluate(goal, results));
        // The comparison adds 1 or 0; Pass and Info lines change neither count.
        missed += lines.back().verdict == report::Verdict::Miss;
        missing += lines.back().verdict == report::Verdict::Missing;
    }
    const report::Context& c = results.MachineContext();
    std::printf("%d CPUs at %.0f MHz, load average", c.cpus, c.mhz);
    for (double load : c.loadAverage) std::printf(" %.2f", load);
    std::printf("%s\n", smoke ? "; smoke run, too short to judge" : "");
    if (!c.cores.empty()) {
        std::printf("bound to one core each:");
        for (size_t i = 0; i < c.cores.size(); ++i) std::printf("%s %s", i ? "," : "", c.cores[i].c_str());
        std::printf("\n");
    }
    std::printf("\n");
    PrintTable(lines);
    std::printf("\n");
    if (missing) std::printf("%d figure(s) without a usable result\n", missing);
    if (missed) std::printf("%d goal(s) missed%s\n", missed, smoke ? " (not judged in a smoke run)" : "");
    if (!missing && !missed) std::printf("every goal met\n");
    // Missing results outrank missed goals and count in a smoke run too: one missing and two
    // missed give 2, while two missed alone give 1, or 0 with --smoke.
    if (missing) return 2;
    return missed && !smoke ? 1 : 0;
}
