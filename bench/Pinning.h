// Every benchmark program runs on one core, chosen when it starts: a
// figure and its baseline then share that core's caches and clock, and no
// migration in the middle of a pair moves one of them to a cold core. The
// programs they start (commlog-dump, commlog-host) inherit the core.
#pragma once

#include <string>

namespace bench {

// Binds the process to the core that was idle longest over a short look
// at /proc/stat, among those it may run on; COMMLOG_BENCH_CPU=N takes core
// N instead, COMMLOG_BENCH_CPU=none leaves the process unbound. Answers
// the core, or -1 when unbound, with why in note.
int PinToQuietCore(std::string& note);

}  // namespace bench
