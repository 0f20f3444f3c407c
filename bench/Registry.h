#pragma once

// Names of the measurements, shared by the code that registers them and the
// table that pairs each with its baseline.

#include "BenchFolder.h"

#include <string>

namespace karben::bench {

inline constexpr int kRepetitions = 7;        // in-process measurements
inline constexpr int kProcessRepetitions = 9; // whole programs
inline constexpr int kLoadRepetitions = 15;   // loads into a new window: the noisiest
inline constexpr int kSlowRepetitions = 3;    // loads of 10,000 rows

inline std::string CoreName(const char* what, std::size_t sizeIndex)
{
    return std::string("core/") + what + "/" + kCoreSizes.at(sizeIndex).label;
}

inline std::string WindowName(const char* what, std::size_t slotIndex)
{
    return std::string("window/") + what + "/" + std::to_string(kWindowRows.at(slotIndex)) + "rows";
}

void RegisterCoreBenchmarks();
void RegisterWindowBenchmarks();
// `width` x `height` is the editor's window, which the empty window copies.
void RegisterProcessBenchmarks(int width, int height);

} // namespace karben::bench
