#pragma once

// Names of the measurements, shared by the code that registers them and the
// table that pairs each with its baseline.

#include "BenchFolder.h"

#include <cstdlib>
#include <string>

namespace karben::bench {

inline constexpr int kRepetitions = 7;        // in-process measurements
inline constexpr int kProcessRepetitions = 9; // whole programs
inline constexpr int kLoadRepetitions = 15;   // new windows (2 x 15 + 1 repetitions of 3): the noisiest

// Under `script/bench --instructions` (KARBEN_BENCH_COUNTING set) every
// measurement runs one repetition: instruction counts do not need more, and
// valgrind is slow.
inline int Repetitions(int usual)
{
    return std::getenv("KARBEN_BENCH_COUNTING") != nullptr ? 1 : usual;
}

inline std::string CoreName(const char* what, std::size_t sizeIndex)
{
    return std::string("core/") + what + "/" + kCoreSizes.at(sizeIndex).label;
}

inline std::string WindowName(const char* what, std::size_t slotIndex)
{
    return std::string("window/") + what + "/" + std::to_string(kWindowRows.at(slotIndex)) + "rows";
}

// The editor as a whole program, ended at its first idle moment after
// opening that slot.
inline std::string ProcessOpenName(std::size_t slotIndex)
{
    return "process/editor_open/" + std::to_string(kWindowRows.at(slotIndex)) + "rows";
}

// The first (0) or second (1) open of that slot in a new editor process.
inline std::string ProcessOpenTwiceName(std::size_t slotIndex, int which)
{
    return std::string("process/") + (which == 0 ? "first_open/" : "second_open/") +
        std::to_string(kWindowRows.at(slotIndex)) + "rows";
}

void RegisterCoreBenchmarks();
void RegisterWindowBenchmarks();
// `width` x `height` is the editor's window, which the empty window copies.
// The editor's programs open the slots of kOneRow, kHundredRows and
// kMillionRows.
void RegisterProcessBenchmarks(int width, int height);

} // namespace karben::bench
