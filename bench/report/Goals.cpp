#include "bench/report/Goals.h"

#include <cstdio>
#include <initializer_list>
#include <string_view>
#include <utility>

namespace report {

namespace {

std::string Format(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

const std::string kNone = "-";
const std::string kInfo = "info";

// Concatenation by appending: g++ 12 at -O3 warns falsely on chains of +.
std::string Join(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (std::string_view part : parts) out += part;
    return out;
}

std::string Duration(double ns) {
    if (ns < 1e3) return Format("%.1f ns", ns);
    if (ns < 1e6) return Format("%.1f us", ns / 1e3);
    if (ns < 1e9) return Format("%.1f ms", ns / 1e6);
    return Format("%.2f s", ns / 1e9);
}

std::string Throughput(double bytes, double ns) { return Format("%.0f MB/s", bytes / ns * 1e3); }

Line Missing(Line line, const std::string& what) {
    line.value = what;
    line.result = "MISSING";
    line.verdict = Verdict::Missing;
    return line;
}

// Looks up a result, or says why it cannot be used.
const Result* Usable(const Results& results, const std::string& name, std::string& why) {
    const Result* r = results.Find(name);
    if (!r) {
        why = Join({"no result for ", name});
    } else if (!r->error.empty()) {
        why = Join({name, ": ", r->error});
        r = nullptr;
    }
    return r;
}

const double* CounterOf(const Result& r, const std::string& counter) {
    auto it = r.counters.find(counter);
    return it == r.counters.end() ? nullptr : &it->second;
}

void Judge(Line& line, bool pass) {
    line.verdict = pass ? Verdict::Pass : Verdict::Miss;
    line.result = pass ? "PASS" : "MISS";
}

Goal TimeAtMost(std::string label, std::string figure, std::string baseline, double limit) {
    return {Kind::TimeAtMost, std::move(label), std::move(figure), std::move(baseline), limit, {}, {}, {}};
}

// dump_bench runs each program once per repetition, three repetitions.
std::string Repeated(std::string_view name) { return Join({name, "/iterations:1/repeats:3/real_time"}); }

Goal Share(std::string label, std::string part, std::string whole) {
    return {Kind::ShareOf, std::move(label), std::move(part), std::move(whole), 0, {}, {}, {}};
}

}  // namespace

const std::vector<Goal>& Goals() {
    static const std::vector<Goal> goals = [] {
        std::vector<Goal> g;
        for (const char* n : {"10", "10000", "1000000"})
            g.push_back(TimeAtMost(Join({"capture, hidden, 256 B, capacity ", n}), Join({"capture.hidden/", n}),
                                   Join({"capture.bare_ring/", n}), 1.5));
        g.push_back({Kind::TimeInfo, "  the same ring taking calloc, capacity 10000", "capture.bare_ring_calloc/10000",
                     "capture.bare_ring/10000", 0, {}, {}, {}});
        g.push_back({Kind::DriftAtMost, "capture ratio at 1,000,000 / at 10", "capture.hidden/1000000",
                     "capture.bare_ring/1000000", 1.2, {}, "capture.hidden/10", "capture.bare_ring/10"});
        const char* full = "capture.unpack_filter";
        g.push_back(Share("capture + unpack + filter (100 patterns)", full, full));
        g.push_back(Share("  share: header unpack", "capture.part.unpack", full));
        g.push_back(Share("  share: filter", "capture.part.filter", full));
        g.push_back(Share("  share: store (capacity 10,000)", "capture.hidden/10000", full));
        g.push_back(TimeAtMost("filter exact hit, 10,000 vs 10 patterns", "filter.exact_hit/10000",
                               "filter.exact_hit/10", 3));
        for (const char* f : {"1", "2"}) {
            const std::string body = Join({" (Biz", f, ", 100,000 x 10)"});
            const std::string walk = Join({"display.walk_body/", f});
            const std::string show = Join({"display.show_record/", f});
            g.push_back(TimeAtMost(Join({"ShowRecord vs body walk", body}), show, walk, 2));
            g.push_back(TimeAtMost(Join({"ShowRecord, grid reshaped", body}),
                                   Join({"display.show_record_reshaped/", f}), walk, 2));
            g.push_back(TimeAtMost(Join({"ClearGrid vs ShowRecord", body}), Join({"display.clear_grid/", f}), show,
                                   0.5));
        }
        g.push_back({Kind::RateInfo, "auto-roll captures/s, visible vs hidden", "autoroll.visible", "autoroll.hidden",
                     0, {}, {}, {}});
        g.push_back({Kind::RateAtLeast, "save 100,000 x 1 KiB vs write + fsync", "save.configured/real_time",
                     "save.write_fsync/real_time", 0.7, "bytes", {}, {}});
        for (const char* size : {"1", "256", "1024"})
            g.push_back({Kind::CounterAtMost, Join({"heap bytes per record beyond a ", size, " B packet"}),
                         Join({"memory.heap_per_record/", size, "/iterations:1"}), {}, 64, "heap_bytes_per_record",
                         {}, {}});
        g.push_back({Kind::RateAtLeast, "dump --format list vs tcpdump -n, 1,000,000 packets", Repeated("dump.list"),
                     Repeated("dump.tcpdump_n"), 1, "bytes", {}, {}});
        for (const char* format : {"csv", "json"})
            g.push_back({Kind::RateAtLeast, Join({"dump --format ", format, " vs tcpdump -x -n"}), Repeated(Join({"dump.", format})),
                         Repeated("dump.tcpdump_x"), 3, "bytes", {}, {}});
        g.push_back({Kind::TimeInfo, "  dump --format text vs tcpdump -x -n", Repeated("dump.text"), Repeated("dump.tcpdump_x"), 0, {},
                     {}, {}});
        g.push_back(TimeAtMost("dump --count --function vs --count", Repeated("dump.function"),
                               Repeated("dump.count"), 1.2));
        g.push_back({Kind::CounterAtMost, "dump - peak RSS, 1 GB stream minus 100 MB stream",
                     "dump.stdin_memory/iterations:1/repeats:1/real_time", {}, 4, "rss_growth_mib", {}, {}, "MiB"});
        return g;
    }();
    return goals;
}

Line Evaluate(const Goal& goal, const Results& results) {
    Line line;
    line.figure = goal.label;
    std::string why;
    const Result* figure = Usable(results, goal.figure, why);
    if (!figure) return Missing(line, why);
    const Result* baseline = nullptr;
    if (!goal.baseline.empty() && !(baseline = Usable(results, goal.baseline, why))) return Missing(line, why);
    if (baseline && !(baseline->nanoseconds > 0)) return Missing(line, Join({goal.baseline, ": no time"}));

    switch (goal.kind) {
        case Kind::TimeAtMost:
        case Kind::TimeInfo: {
            const double ratio = figure->nanoseconds / baseline->nanoseconds;
            line.value = Duration(figure->nanoseconds);
            line.baseline = Duration(baseline->nanoseconds);
            line.ratio = Format("%.2fx", ratio);
            if (goal.kind == Kind::TimeInfo) {
                line.goal = kNone;
                line.result = kInfo;
            } else {
                line.goal = Format("<= %gx", goal.limit);
                Judge(line, ratio <= goal.limit);
            }
            break;
        }
        case Kind::DriftAtMost: {
            const Result* figure2 = Usable(results, goal.figure2, why);
            const Result* baseline2 = figure2 ? Usable(results, goal.baseline2, why) : nullptr;
            if (!baseline2) return Missing(line, why);
            if (!(baseline2->nanoseconds > 0)) return Missing(line, Join({goal.baseline2, ": no time"}));
            const double first = figure->nanoseconds / baseline->nanoseconds;
            const double second = figure2->nanoseconds / baseline2->nanoseconds;
            line.value = Format("%.2fx", first);
            line.baseline = Format("%.2fx", second);
            line.ratio = Format("%.2f", first / second);
            line.goal = Format("<= %g", goal.limit);
            Judge(line, first / second <= goal.limit);
            break;
        }
        case Kind::RateAtLeast: {
            const double* bytes = CounterOf(*figure, goal.counter);
            if (!bytes) return Missing(line, Join({"no counter ", goal.counter}));
            const double ratio = baseline->nanoseconds / figure->nanoseconds;
            line.value = Throughput(*bytes, figure->nanoseconds);
            line.baseline = Throughput(*bytes, baseline->nanoseconds);
            line.ratio = Format("%.2fx", ratio);
            line.goal = Format(">= %gx", goal.limit);
            Judge(line, ratio >= goal.limit);
            break;
        }
        case Kind::RateInfo: {
            const double ratio = baseline->nanoseconds / figure->nanoseconds;
            line.value = Format("%.0f /s", 1e9 / figure->nanoseconds);
            line.baseline = Format("%.0f /s", 1e9 / baseline->nanoseconds);
            line.ratio = Format(ratio < 0.01 ? "%.2gx" : "%.2fx", ratio);
            line.goal = kNone;
            line.result = kInfo;
            break;
        }
        case Kind::CounterAtMost: {
            const double* value = CounterOf(*figure, goal.counter);
            if (!value) return Missing(line, Join({"no counter ", goal.counter}));
            line.value = Join({Format("%.1f ", *value), goal.unit});
            line.baseline = kNone;
            line.ratio = kNone;
            line.goal = Join({Format("<= %g ", goal.limit), goal.unit});
            Judge(line, *value <= goal.limit);
            break;
        }
        case Kind::ShareOf: {
            line.value = Duration(figure->nanoseconds);
            const bool whole = goal.figure == goal.baseline;
            line.baseline = whole ? kNone : Duration(baseline->nanoseconds);
            line.ratio = whole ? kNone : Format("%.0f%%", 100 * figure->nanoseconds / baseline->nanoseconds);
            line.goal = kNone;
            line.result = kInfo;
            break;
        }
    }
    return line;
}

}  // namespace report
