#pragma once

// What every benchmark prints beside its figures: percentiles of its
// samples and the conditions of the run (cores it may use, build type,
// load), so that a figure read later can be weighed.
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#ifndef TT_BUILD_TYPE
#define TT_BUILD_TYPE "unknown"
#endif

namespace bench_support {

inline double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t i =
        std::min(v.size() - 1, static_cast<std::size_t>(p * (v.size() - 1) + 0.5));
    return v[i];
}

inline std::string conditions() {
    cpu_set_t set;
    CPU_ZERO(&set);
    const int usable = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : -1;
    std::string load;
    std::ifstream("/proc/loadavg") >> load;
    return std::to_string(usable) + " usable cores of " +
           std::to_string(sysconf(_SC_NPROCESSORS_ONLN)) + ", build " TT_BUILD_TYPE +
           ", load average " + load;
}

inline void print_conditions() {
    std::printf("conditions: %s\n", conditions().c_str());
}

// How much of the cores this process may use went, from its construction
// to share(), to processes below normal priority (a build under nice) and
// to the host (steal). A slow tail on a shared machine is read beside it:
// a waking thread can wait a whole time slice behind such a process.
class CoreShare {
public:
    CoreShare() : start_(read()) {}

    std::string share() const {
        const Ticks now = read();
        const double total = static_cast<double>(now.total - start_.total);
        if (total <= 0) return "unknown";
        char text[160];
        std::snprintf(text, sizeof text,
                      "%.1f %% of their time to niced processes, %.1f %% to the host (steal)",
                      100.0 * static_cast<double>(now.nice - start_.nice) / total,
                      100.0 * static_cast<double>(now.steal - start_.steal) / total);
        return text;
    }

private:
    struct Ticks {
        unsigned long long total = 0, nice = 0, steal = 0;
    };
    static Ticks read() {
        cpu_set_t set;
        CPU_ZERO(&set);
        if (sched_getaffinity(0, sizeof set, &set) != 0) return {};
        Ticks t;
        std::ifstream stat("/proc/stat");
        std::string line;
        while (std::getline(stat, line)) {
            // Only the lines of single cores: "cpuN user nice system idle
            // iowait irq softirq steal ...".
            if (line.compare(0, 3, "cpu") != 0 || line.size() < 4 || line[3] < '0' || line[3] > '9')
                continue;
            std::istringstream in(line.substr(3));
            int cpu = -1;
            unsigned long long v[8] = {};
            in >> cpu;
            for (unsigned long long& x : v) in >> x;
            if (cpu < 0 || cpu >= CPU_SETSIZE || !CPU_ISSET(cpu, &set)) continue;
            for (unsigned long long x : v) t.total += x;
            t.nice += v[1];
            t.steal += v[7];
        }
        return t;
    }

    Ticks start_;
};

}  // namespace bench_support
