// The machine-readable line a benchmark prints beside its own words for each figure that has a
// target; scripts/bench.sh gathers these lines into the table it prints at the end of a run:
//   VERDICT|<benchmark>|<figure>|<value>|at most <target>|<verdict>[|<floor>]
// The verdict is "met", "missed", or "floor" when the figure misses its target and the measured
// floor printed beside it (the same call with the framework's work taken out, as a ratio to the
// same yardstick) is itself above the target: the target cannot be reached on this system.
// Neither the figure's name nor anything else in the line may hold a '|'.
#pragma once
#include <cstdio>

// Prints the line for a figure whose target is an upper bound; true when it is met.
inline bool BenchVerdict(const char* benchmark, const char* figure, double value, double atMost) {
    const bool met = value <= atMost;
    std::printf("VERDICT|%s|%s|%.3f|at most %g|%s\n", benchmark, figure, value, atMost, met ? "met" : "missed");
    return met;
}

// The same with the figure's measured floor beside it.
inline bool BenchVerdict(const char* benchmark, const char* figure, double value, double atMost, double floor) {
    const bool met = value <= atMost;
    const char* verdict = met ? "met" : floor > atMost ? "floor" : "missed";
    std::printf("VERDICT|%s|%s|%.3f|at most %g|%s|%.3f\n", benchmark, figure, value, atMost, verdict, floor);
    return met;
}
