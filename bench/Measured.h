#pragma once

// The measured part of one iteration, marked for `script/bench
// --instructions`: under callgrind, the counts start from zero where the
// part begins and are written out where it ends (one dump per iteration,
// named "measured"). Outside valgrind these are a few instructions that do
// nothing.

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define KARBEN_BENCH_PART_BEGINS() CALLGRIND_ZERO_STATS
#define KARBEN_BENCH_PART_ENDS() CALLGRIND_DUMP_STATS_AT("measured")
#else
#define KARBEN_BENCH_PART_BEGINS() ((void)0)
#define KARBEN_BENCH_PART_ENDS() ((void)0)
#endif

namespace karben::bench {

inline void MeasuredPartBegins()
{
    KARBEN_BENCH_PART_BEGINS();
}

inline void MeasuredPartEnds()
{
    KARBEN_BENCH_PART_ENDS();
}

} // namespace karben::bench
