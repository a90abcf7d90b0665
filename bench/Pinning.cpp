#include "bench/Pinning.h"

#include <sched.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

namespace bench {

namespace {

// Idle time per core so far, in clock ticks (idle and iowait).
std::map<int, unsigned long long> IdleTicks() {
    std::map<int, unsigned long long> idle;
    std::ifstream stat("/proc/stat");
    std::string line;
    while (std::getline(stat, line)) {
        if (line.rfind("cpu", 0) != 0 || line.size() < 4 || line[3] < '0' || line[3] > '9') continue;
        std::istringstream fields(line.substr(3));
        int cpu = 0;
        unsigned long long user = 0, nice = 0, system = 0, idleTicks = 0, iowait = 0;
        if (fields >> cpu >> user >> nice >> system >> idleTicks >> iowait) idle[cpu] = idleTicks + iowait;
    }
    return idle;
}

bool Bind(int cpu) {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(static_cast<size_t>(cpu), &set);
    return sched_setaffinity(0, sizeof set, &set) == 0;
}

}  // namespace

int PinToQuietCore(std::string& note) {
    const char* asked = std::getenv("COMMLOG_BENCH_CPU");
    if (asked && std::string(asked) == "none") {
        note = "unbound (COMMLOG_BENCH_CPU=none)";
        return -1;
    }
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) {
        note = "unbound: the allowed cores cannot be read";
        return -1;
    }
    int chosen = -1;
    if (asked && *asked) {
        char* end = nullptr;
        const long cpu = std::strtol(asked, &end, 10);
        if (*end != '\0' || cpu < 0 || cpu >= CPU_SETSIZE || !CPU_ISSET(static_cast<size_t>(cpu), &allowed)) {
            note = "unbound: COMMLOG_BENCH_CPU=" + std::string(asked) + " is no core this process may use";
            return -1;
        }
        chosen = static_cast<int>(cpu);
    } else {
        const auto before = IdleTicks();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const auto after = IdleTicks();
        long long most = -1;
        for (const auto& [cpu, ticks] : after) {
            auto it = before.find(cpu);
            if (it == before.end() || cpu < 0 || cpu >= CPU_SETSIZE ||
                !CPU_ISSET(static_cast<size_t>(cpu), &allowed))
                continue;
            const auto idle = static_cast<long long>(ticks - it->second);
            if (idle > most) {
                most = idle;
                chosen = cpu;
            }
        }
        if (chosen < 0) {
            note = "unbound: /proc/stat names no core";
            return -1;
        }
    }
    if (!Bind(chosen)) {
        note = "unbound: sched_setaffinity failed";
        return -1;
    }
    note = std::to_string(chosen);
    return chosen;
}

}  // namespace bench
