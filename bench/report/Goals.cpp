/*
 * Holds the table of performance goals and turns each one, together with the benchmark results,
 * into a line of a report. Goals builds the table once. Evaluate takes one goal, finds its results
 * by their exact benchmark names, formats the figure, baseline, ratio and limit, and judges the
 * unrounded number. A goal's kind decides whether it reads a lone counter, two separate results,
 * or one result whose counters already hold a figure, a baseline and their ratio. A result that is
 * absent, failed or lacks a counter it needs gives a MISSING line that says why, and informational
 * kinds get no pass or miss.
 */
#include "bench/report/Goals.h"

#include <cstdio>
#include <initializer_list>
#include <string_view>
#include <utility>

namespace report {

namespace {

// The format must consume exactly one double. snprintf cuts the text at 63 characters, so long
// labels go through Join instead.
std::string Format(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

const std::string kNone = "-";
const std::string kInfo = "info";

// Concatenation by appending: g++ 12 at -O3 warns falsely on chains of +.
std::string Join(std::initializer_list<std::string_view> parts) {
    // The parts are views: a temporary from Format or a nested Join lives until the caller's whole
    // expression ends, which is long enough because the text is copied here.
    std::string out;
    for (std::string_view part : parts) out += part;
    return out;
}

// The unit is picked before rounding: 1500 prints as "1.5 us", but 999.96 is still below 1e3 and
// prints as "1000.0 ns".
std::string Duration(double ns) {
    if (ns < 1e3) return Format("%.1f ns", ns);
    if (ns < 1e6) return Format("%.1f us", ns / 1e3);
    if (ns < 1e9) return Format("%.1f ms", ns / 1e6);
    return Format("%.2f s", ns / 1e9);
}

// One byte per nanosecond is 1000 MB/s, with a megabyte of 10^6 bytes: 1,000,000 bytes in
// 2,000,000 ns give 500 MB/s.
std::string Throughput(double bytes, double ns) { return Format("%.0f MB/s", bytes / ns * 1e3); }

// Works on its own copy of the line, so the label set by Evaluate stays while the reason takes the
// place of the value.
Line Missing(Line line, const std::string& what) {
    line.value = what;
    line.result = "MISSING";
    line.verdict = Verdict::Missing;
    return line;
}

// Looks up a result, or says why it cannot be used.
const Result* Usable(const Results& results, const std::string& name, std::string& why) {
    // A null return means why has been filled in; on success why is left as it was. A result that
    // carries an error counts as unusable even if it has times and counters.
    const Result* r = results.Find(name);
    if (!r) {
        why = Join({"no result for ", name});
    } else if (!r->error.empty()) {
        why = Join({name, ": ", r->error});
        r = nullptr;
    }
    return r;
}

// Returns a pointer so that a counter that is absent differs from one that is zero.
const double* CounterOf(const Result& r, const std::string& counter) {
    auto it = r.counters.find(counter);
    return it == r.counters.end() ? nullptr : &it->second;
}

// Callers pass a comparison with the limit. A NaN compares false, so it ends as a MISS and not as
// a PASS.
void Judge(Line& line, bool pass) {
    line.verdict = pass ? Verdict::Pass : Verdict::Miss;
    line.result = pass ? "PASS" : "MISS";
}

// For the kinds whose figure, baseline and ratio all sit in one result, so the baseline name stays
// empty. The informational kinds leave the limit at 0, which Evaluate does not read for them. The
// braces fill Goal by position: a field added in the middle would shift the values here and in the
// entries written out below.
Goal Pair(Kind kind, std::string label, std::string figure, double limit = 0) {
    return {kind, std::move(label), std::move(figure), {}, limit, {}, {}, {}};
}

// Names two results that were measured apart; Evaluate divides their fastest times.
Goal TimeAtMost(std::string label, std::string figure, std::string baseline, double limit) {
    return {Kind::TimeAtMost, std::move(label), std::move(figure), std::move(baseline), limit, {}, {}, {}};
}

// dump_bench runs each program once per repetition, three repetitions.
std::string Repeated(std::string_view name) { return Join({name, "/iterations:1/repeats:3/real_time"}); }

// Giving the same name as part and whole makes Evaluate show the time alone, without a baseline or
// a percentage.
Goal Share(std::string label, std::string part, std::string whole) {
    return {Kind::ShareOf, std::move(label), std::move(part), std::move(whole), 0, {}, {}, {}};
}

}  // namespace

// Built on the first call and shared afterwards, so the returned reference stays valid until the
// program's static objects are destroyed. Names must match the benchmarks' full names, with the
// suffixes Google Benchmark adds: list.pairing_vs_unpack is registered with Iterations(6) and is
// looked up as "list.pairing_vs_unpack/iterations:6". Changing a registration without its entry
// here turns the goal into MISSING.
const std::vector<Goal>& Goals() {
    static const std::vector<Goal> goals = [] {
        std::vector<Goal> g;
        // Each capacity becomes part of both the label and the benchmark's name, so these strings
        // must be the very arguments the benchmark runs with.
        for (const char* n : {"10", "10000", "1000000"})
            g.push_back(Pair(Kind::PairAtMost, Join({"capture, hidden, 256 B, capacity ", n}),
                             Join({"capture.hidden_vs_ring/", n, "/min_time:2.000"}), 1.5));
        // Labels such as "the same ring" or "share:" refer to the entry above them, so these
        // entries have to keep their order.
        g.push_back(Pair(Kind::PairInfo, "  the same ring taking calloc, capacity 10000",
                         "capture.ring_calloc_vs_new/10000"));
        g.push_back(Pair(Kind::PairDriftAtMost, "capture ratio at 1,000,000 / at 10",
                         "capture.drift_1000000_vs_10/min_time:2.000", 1.2));
        g.push_back(
            Pair(Kind::PairAtMost, "capture, hidden, store filling vs full", "capture.filling_vs_full", 3));
        const char* full = "capture.unpack_filter";
        // The whole is listed against itself first, which prints its time; the lines after it show
        // their percentage of that time.
        g.push_back(Share("capture + unpack + filter (100 patterns)", full, full));
        g.push_back(Share("  share: header unpack", "capture.part.unpack", full));
        g.push_back(Share("  share: filter", "capture.part.filter", full));
        g.push_back(Share("  share: store (capacity 10,000)", "capture.hidden/10000", full));
        g.push_back(Pair(Kind::PairAtMost, "filter exact hit, 10,000 vs 10 patterns",
                         "filter.exact_hit_10000_vs_10", 3));
        g.push_back(Pair(Kind::PairAtMost, "filter language fn == N vs the --function test",
                         "filter.language_fn_vs_patterns", 1.2));
        // Cells here cost nothing, so the evaluator's own steps weigh more
        // than beside a real body decode.
        g.push_back(Pair(Kind::PairAtMost, "filter language body field vs the --field loop (20 x 10)",
                         "filter.language_body_vs_loop", 1.5));
        for (const char* f : {"1", "2"}) {
            const std::string body = Join({" (Biz", f, ", 100,000 x 10)"});
            g.push_back(Pair(Kind::PairAtMost, Join({"ShowRecord vs decode alone", body}),
                             Join({"display.show_vs_decode/", f, "/iterations:10"}), 2));
            g.push_back(Pair(Kind::PairAtMost, Join({"ShowRecord, grid reshaped, vs decode alone", body}),
                             Join({"display.show_reshaped_vs_decode/", f, "/iterations:10"}), 2.5));
            // A limit below 1 asks for a figure cheaper than its baseline: clearing may take at
            // most a tenth of the time of showing.
            g.push_back(Pair(Kind::PairAtMost, Join({"ClearGrid vs ShowRecord", body}),
                             Join({"display.clear_vs_show/", f, "/iterations:10"}), 0.1));
        }
        // The limit is captures per second, not a ratio: 50,000 per second allows at most 20,000
        // ns per capture. The entry after it reads the same result again for its ratio.
        g.push_back(Pair(Kind::PairPerSecondAtLeast, "capture through commlog-host, visible (Xvfb)",
                         "host.visible_vs_hidden/iterations:1/real_time", 50000));
        g.push_back(Pair(Kind::PairInfo, "  the same, visible vs hidden",
                         "host.visible_vs_hidden/iterations:1/real_time"));
        for (const char* n : {"1", "256"}) {
            const std::string name = Join({"autoroll.visible_vs_hidden/", n});
            const std::string turn = Join({", ", n, " per event-loop turn"});
            g.push_back(Pair(Kind::PairPerSecondInfo, Join({"  auto-roll captures/s, visible", turn}), name));
            g.push_back(Pair(Kind::PairInfo, Join({"  auto-roll capture, visible vs hidden", turn}), name));
        }
        const char* following = "list.capture_following_vs_log_only";
        // One benchmark serves two goals: its figure alone must reach 20,000 captures per second,
        // and its ratio to the log window alone must stay within 1.5.
        g.push_back(
            Pair(Kind::PairPerSecondAtLeast, "list open, following: captures/s (Xvfb)", following, 20000));
        g.push_back(Pair(Kind::PairAtMost, "capture, list following vs log window alone", following, 1.5));
        g.push_back({Kind::CounterAtMost,
                     "list over 1,000,000 records: Ctrl+L to first paint (Xvfb)",
                     "list.first_paint/iterations:5",
                     {},
                     50,
                     "first_paint_ms",
                     {},
                     {},
                     "ms"});
        // 1000.0 / 60 is the 16.67 ms a frame may take at 60 per second. The benchmark's own 17 ms
        // sleep between frames lies outside the time it measures.
        g.push_back({Kind::CounterAtMost,
                     "list over 1,000,000 records: a frame of the scroll to the bottom (60/s)",
                     "list.scroll_top_to_bottom/iterations:1",
                     {},
                     1000.0 / 60,
                     "frame_ms",
                     {},
                     {},
                     "ms"});
        // Here the limit applies to the rate, the inverse of the time ratio: at least 0.7 of the
        // baseline's rate means at most about 1.43 times its time.
        Goal save = Pair(Kind::PairRateAtLeast, "save 100,000 x 1 KiB vs write + fsync",
                         "save.configured_vs_write_fsync/real_time", 0.7);
        // Pair has no parameter for a counter, so the name of the byte count is set afterwards;
        // without it Evaluate could not work out MB/s.
        save.counter = "bytes";
        g.push_back(save);
        for (const char* size : {"1", "256", "1024"})
            g.push_back({Kind::CounterAtMost,
                         Join({"heap bytes per record beyond a ", size, " B packet"}),
                         Join({"memory.heap_per_record/", size, "/iterations:1"}),
                         {},
                         64,
                         "heap_bytes_per_record",
                         {},
                         {}});
        // Both pairs deduce to two const char pointers whatever the lengths of their texts, which
        // lets them share one braced list. The counter read below already includes the bytes of
        // the record's time, so the limit of 24 covers those and the list's own heap together.
        for (const auto& [title, name] :
             {std::pair{"heap bytes per record for time, pair and mark (list open)", "list.heap_per_record"},
              std::pair{"heap bytes per record for time, pair and mark, every request unanswered",
                        "list.heap_per_record_unanswered"}})
            g.push_back({Kind::CounterAtMost,
                         title,
                         Join({name, "/iterations:1"}),
                         {},
                         24,
                         "list_bytes_per_record",
                         {},
                         {}});
        g.push_back(Pair(Kind::PairAtMost, "record list: pairing 1,000,000 records vs their header unpacks",
                         "list.pairing_vs_unpack/iterations:6", 1.5));
        g.push_back(Pair(Kind::PairAtMost, "record list: header-field filter, 1,000,000 vs the unpacks",
                         "list.header_filter_vs_unpack/iterations:6", 1.5));
        g.push_back(Pair(Kind::PairAtMost, "record list: body-field filter, 1,000,000 vs the body decode",
                         "list.body_filter_vs_decode/iterations:4", 1.5));
        // Judges only the 99th percentile of the wall-clock wait; the benchmark's longest wait and
        // its processor time are separate counters that this goal does not read.
        g.push_back({Kind::CounterAtMost,
                     "record list: event loop's p99 wait while a filter runs",
                     "list.event_loop_while_filtering/iterations:1",
                     {},
                     50,
                     "wait_p99_ms",
                     {},
                     {},
                     "ms"});
        g.push_back({Kind::RateAtLeast,
                     "dump --format list vs tcpdump -n, 1,000,000 packets",
                     Repeated("dump.list"),
                     Repeated("dump.tcpdump_n"),
                     1,
                     "bytes",
                     {},
                     {}});
        // The limit of 3 asks for three times tcpdump's rate, which is a third of its time over
        // the same bytes.
        for (const char* format : {"csv", "json"})
            g.push_back({Kind::RateAtLeast,
                         Join({"dump --format ", format, " vs tcpdump -x -n"}),
                         Repeated(Join({"dump.", format})),
                         Repeated("dump.tcpdump_x"),
                         3,
                         "bytes",
                         {},
                         {}});
        // Informational: the limit of 0 is a placeholder that the TimeInfo branch does not read.
        g.push_back({Kind::TimeInfo,
                     "  dump --format text vs tcpdump -x -n",
                     Repeated("dump.text"),
                     Repeated("dump.tcpdump_x"),
                     0,
                     {},
                     {},
                     {}});
        g.push_back(Pair(Kind::PairAtMost, "dump --count --function vs every header decoded",
                         "dump.function_vs_header_decode/iterations:5", 1.2));
        g.push_back(TimeAtMost("dump --count -Y 'fn == N' vs --function N", Repeated("dump.filter_fn"),
                               Repeated("dump.function_one"), 1.2));
        g.push_back(TimeAtMost("dump --count -Y 'any.F == V' vs --field F=V", Repeated("dump.filter_field"),
                               Repeated("dump.field"), 1.2));
        g.push_back(TimeAtMost("dump --format list -Y 'err == N', none taken, vs --count",
                               Repeated("dump.list_header_filter"), Repeated("dump.count_header_filter"),
                               1.2));
        // The counter is a growth between two stream sizes, so the limit bounds how much memory
        // rises with the input and not the total in use.
        g.push_back({Kind::CounterAtMost,
                     "dump - peak RSS, 1 GB stream minus 100 MB stream",
                     "dump.stdin_memory/iterations:1/repeats:1/real_time",
                     {},
                     4,
                     "rss_growth_mib",
                     {},
                     {},
                     "MiB"});
        return g;
    }();
    return goals;
}

// A pair's three counters, or why it has none.
struct PairFigures {
    // The quartiles are those of the ratio, not of the times; 0 stands for a quartile the result
    // does not have.
    double figure = 0, baseline = 0, ratio = 0, q1 = 0, q3 = 0;
};

// On false, out is untouched. On true, the figure, baseline and ratio are above zero, which the
// divisions in Evaluate rely on.
bool PairOf(const Result& r, PairFigures& out) {
    const double* f = CounterOf(r, "figure_ns");
    const double* b = CounterOf(r, "baseline_ns");
    const double* q = CounterOf(r, "ratio");
    // Written as !(x > 0) so that NaN is refused along with zero and negative values.
    if (!f || !b || !q || !(*f > 0) || !(*b > 0) || !(*q > 0)) return false;
    const double* q1 = CounterOf(r, "ratio_q1");
    const double* q3 = CounterOf(r, "ratio_q3");
    // The ratio is taken as the benchmark stored it and is not recomputed from the two times.
    out = {*f, *b, *q, q1 ? *q1 : 0, q3 ? *q3 : 0};
    return true;
}

// Expects the lower bound first. A zero, negative or NaN bound gives a dash in place of a range.
std::string Spread(double q1, double q3) {
    if (!(q1 > 0) || !(q3 > 0)) return kNone;
    return Join({Format("%.2f", q1), "-", Format("%.2f", q3)});
}

// The kinds are handled by the results they need: a lone counter, then two results, then a share,
// each returning from its own branch, and last the pairs. Informational kinds set the result text
// but leave the verdict at the default a new Line has.
Line Evaluate(const Goal& goal, const Results& results) {
    Line line;
    line.figure = goal.label;
    std::string why;
    const Result* figure = Usable(results, goal.figure, why);
    if (!figure) return Missing(line, why);

    if (goal.kind == Kind::CounterAtMost) {
        const double* value = CounterOf(*figure, goal.counter);
        if (!value) return Missing(line, Join({"no counter ", goal.counter}));
        line.value = Join({Format("%.1f ", *value), goal.unit});
        line.baseline = kNone;
        line.ratio = kNone;
        line.goal = Join({Format("<= %g ", goal.limit), goal.unit});
        // Compares the full value though one decimal is shown: with a limit of 16.6667, a value of
        // 16.68 prints as 16.7 and misses.
        Judge(line, *value <= goal.limit);
        return line;
    }
    if (goal.kind == Kind::TimeAtMost || goal.kind == Kind::TimeInfo || goal.kind == Kind::RateAtLeast) {
        const Result* baseline = Usable(results, goal.baseline, why);
        if (!baseline) return Missing(line, why);
        // Both times are divisors somewhere below, so neither may be zero.
        if (!(baseline->fastest > 0) || !(figure->fastest > 0))
            return Missing(line, Join({goal.figure, " or ", goal.baseline, ": no time"}));
        if (goal.kind == Kind::RateAtLeast) {
            // The byte count comes from the figure's result and serves both sides, so the two runs
            // must have handled the same bytes and the baseline needs no such counter.
            const double* bytes = CounterOf(*figure, goal.counter);
            if (!bytes) return Missing(line, Join({"no counter ", goal.counter}));
            // With equal bytes the ratio of the rates is the inverse ratio of the times: 2 s
            // against a baseline of 6 s gives 3.00x, which just meets a limit of 3.
            const double ratio = baseline->fastest / figure->fastest;
            line.value = Throughput(*bytes, figure->fastest);
            line.baseline = Throughput(*bytes, baseline->fastest);
            line.ratio = Format("%.2fx", ratio);
            line.goal = Format(">= %gx", goal.limit);
            Judge(line, ratio >= goal.limit);
            return line;
        }
        const double ratio = figure->fastest / baseline->fastest;
        line.value = Duration(figure->fastest);
        line.baseline = Duration(baseline->fastest);
        line.ratio = Format("%.2fx", ratio);
        if (goal.kind == Kind::TimeInfo) {
            line.goal = kNone;
            line.result = kInfo;
        } else {
            line.goal = Format("<= %gx", goal.limit);
            Judge(line, ratio <= goal.limit);
        }
        return line;
    }
    if (goal.kind == Kind::ShareOf) {
        const Result* whole = Usable(results, goal.baseline, why);
        if (!whole) return Missing(line, why);
        if (!(whole->fastest > 0)) return Missing(line, Join({goal.baseline, ": no time"}));
        line.value = Duration(figure->fastest);
        // A goal that names itself as the whole would always show 100%, so the percentage is left
        // out. Otherwise 200 ns out of 800 ns prints as 25%.
        const bool itself = goal.figure == goal.baseline;
        line.baseline = itself ? kNone : Duration(whole->fastest);
        line.ratio = itself ? kNone : Format("%.0f%%", 100 * figure->fastest / whole->fastest);
        line.goal = kNone;
        line.result = kInfo;
        return line;
    }

    PairFigures pair;
    if (!PairOf(*figure, pair)) return Missing(line, Join({goal.figure, ": no figure, baseline and ratio"}));
    // These texts suit the plain ratio kinds; cases below that report rates or ratios overwrite
    // them.
    line.value = Duration(pair.figure);
    line.baseline = Duration(pair.baseline);
    line.ratio = Format("%.2fx", pair.ratio);
    line.spread = Spread(pair.q1, pair.q3);
    // There is no default case, so a compiler can warn when a new Kind is left out.
    switch (goal.kind) {
        case Kind::PairAtMost:
            line.goal = Format("<= %gx", goal.limit);
            Judge(line, pair.ratio <= goal.limit);
            break;
        case Kind::PairInfo:
            line.goal = kNone;
            line.result = kInfo;
            break;
        case Kind::PairRateAtLeast: {
            const double* bytes = CounterOf(*figure, goal.counter);
            if (!bytes) return Missing(line, Join({"no counter ", goal.counter}));
            line.value = Throughput(*bytes, pair.figure);
            line.baseline = Throughput(*bytes, pair.baseline);
            line.ratio = Format("%.2fx", 1 / pair.ratio);
            // Inverting swaps the quartiles: time ratios of 1.10 to 1.25 become rate ratios of
            // 0.80 to 0.91, so q3 supplies the lower bound.
            line.spread = Spread(1 / pair.q3, 1 / pair.q1);
            line.goal = Format(">= %gx", goal.limit);
            Judge(line, 1 / pair.ratio >= goal.limit);
            break;
        }
        case Kind::PairDriftAtMost:
            // The pair's figure and baseline are the two capture ratios.
            line.value = Format("%.2fx", pair.figure);
            line.baseline = Format("%.2fx", pair.baseline);
            line.ratio = Format("%.2f", pair.ratio);
            line.goal = Format("<= %g", goal.limit);
            Judge(line, pair.ratio <= goal.limit);
            break;
        // The figure is nanoseconds per capture, so 20,000 ns becomes 50,000 per second. The ratio
        // column still shows the time ratio, but only the figure's own rate is judged.
        case Kind::PairPerSecondAtLeast:
        case Kind::PairPerSecondInfo: {
            const double perSecond = 1e9 / pair.figure;
            line.value = Format("%.0f /s", perSecond);
            line.baseline = Format("%.0f /s", 1e9 / pair.baseline);
            // The spread here is that of the figure, not of the ratio. The slower quartile gives
            // the lower rate: 18,000 and 22,000 ns print as "45455-55556 /s".
            const double* q1 = CounterOf(*figure, "figure_q1");
            const double* q3 = CounterOf(*figure, "figure_q3");
            line.spread = q1 && q3 && *q1 > 0 && *q3 > 0
                              ? Join({Format("%.0f", 1e9 / *q3), "-", Format("%.0f /s", 1e9 / *q1)})
                              : kNone;
            if (goal.kind == Kind::PairPerSecondInfo) {
                line.goal = kNone;
                line.result = kInfo;
                break;
            }
            line.goal = Format(">= %g /s", goal.limit);
            Judge(line, perSecond >= goal.limit);
            break;
        }
        // These kinds have returned before the switch and are listed only to keep it complete.
        case Kind::TimeAtMost:
        case Kind::RateAtLeast:
        case Kind::TimeInfo:
        case Kind::CounterAtMost:
        case Kind::ShareOf:
            break;
    }
    return line;
}

}  // namespace report
