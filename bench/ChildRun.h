#pragma once

// Runs one program to its end and measures it from outside: wall-clock time
// from the spawn to the exit, and its peak resident memory.

#include <string>
#include <vector>

namespace karben::bench {

struct ChildRun {
    bool ok = false;
    std::string error;  // why it failed, when it did
    double seconds = 0; // spawn to exit, including exec and dynamic loading
    long peakKib = 0;   // the child's largest resident set (VmHWM), as it reported it
};

// Runs in the current directory with the current environment; the child's
// output goes to `logFile`. The bench-only programs write their peak memory
// to the file named by KARBEN_BENCH_PEAK_FILE, which this sets. (wait4's
// ru_maxrss cannot be used: a child spawned with vfork semantics starts from
// the parent's peak at exec.)
[[nodiscard]] ChildRun RunChild(const std::string& program, const std::vector<std::string>& arguments,
                                const std::string& logFile);

} // namespace karben::bench
