// Whole programs, timed from outside: the editor to its first idle window
// (the shipped main() and editor library, ended at first idle by
// QuitAtIdle.cpp), the same after opening a slot of 1, 101 or 1,000,000
// items, and an empty Qt window of the editor's size, bare and with one line
// of Korean text.

#include "ChildRun.h"
#include "Registry.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace karben::bench {

namespace {

constexpr char kChildLog[] = "child-output.log";
constexpr int kRunsPerRepetition = 3;

// The editor takes no options of its own beyond --help and --version, so the
// slot to open reaches QuitAtIdle.cpp through the environment.
void setSlotToOpen(int slot)
{
    if (slot > 0) {
        ::setenv("KARBEN_BENCH_OPEN_SLOT", std::to_string(slot).c_str(), 1);
    } else {
        ::unsetenv("KARBEN_BENCH_OPEN_SLOT");
    }
}

void runProgram(benchmark::State& state, const std::string& program, const std::vector<std::string>& arguments,
                int openSlot)
{
    setSlotToOpen(openSlot);
    // The first start of a program pays for loading its files from disk;
    // start-up here is from the page cache, as on a second start.
    static std::vector<std::string> warmed;
    if (std::find(warmed.begin(), warmed.end(), program) == warmed.end()) {
        (void)RunChild(program, arguments, kChildLog);
        warmed.push_back(program);
    }
    double peakKib = 0;
    for (auto _ : state) {
        const ChildRun run = RunChild(program, arguments, kChildLog);
        if (!run.ok) {
            state.SkipWithError(run.error.c_str());
            break;
        }
        state.SetIterationTime(run.seconds);
        peakKib += static_cast<double>(run.peakKib);
    }
    state.counters["peak_kib"] = benchmark::Counter(peakKib, benchmark::Counter::kAvgIterations);
    setSlotToOpen(0);
}

// The editor opening the slot twice in a new process (QuitAtIdle.cpp times
// both opens); `which` 0 takes the first, 1 the second.
void openTwice(benchmark::State& state, std::size_t slotIndex, int which)
{
    constexpr char kTimesFile[] = "child-open-times.txt";
    setSlotToOpen(static_cast<int>(slotIndex) + 1);
    ::setenv("KARBEN_BENCH_OPEN_TWICE_FILE", kTimesFile, 1);
    for (auto _ : state) {
        std::remove(kTimesFile);
        const ChildRun run = RunChild(KARBEN_BENCH_EDITOR_PROGRAM, {}, kChildLog);
        double seconds[2] = {0, 0};
        std::FILE* in = run.ok ? std::fopen(kTimesFile, "r") : nullptr;
        const bool read = in != nullptr && std::fscanf(in, "%lf %lf", &seconds[0], &seconds[1]) == 2;
        if (in != nullptr) {
            std::fclose(in);
        }
        if (!read) {
            state.SkipWithError(run.ok ? "the editor wrote no open times" : run.error.c_str());
            break;
        }
        state.SetIterationTime(seconds[which]);
    }
    ::unsetenv("KARBEN_BENCH_OPEN_TWICE_FILE");
    setSlotToOpen(0);
}

} // namespace

void RegisterProcessBenchmarks(int width, int height)
{
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    struct Program {
        std::string name;
        std::string file;
        std::vector<std::string> arguments;
        int openSlot = 0;
    };
    std::vector<Program> programs = {
        {"process/editor_startup", KARBEN_BENCH_EDITOR_PROGRAM, {}},
        {"process/empty_window", KARBEN_BENCH_MINIMAL_PROGRAM, {size}},
        {"process/text_window", KARBEN_BENCH_MINIMAL_PROGRAM, {size, "text"}},
    };
    for (const std::size_t k : {kOneRow, kHundredRows, kMillionRows}) {
        programs.push_back({ProcessOpenName(k), KARBEN_BENCH_EDITOR_PROGRAM, {}, static_cast<int>(k) + 1});
    }
    for (const Program& program : programs) {
        benchmark::RegisterBenchmark(program.name.c_str(), runProgram, program.file, program.arguments,
                                     program.openSlot)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(kRunsPerRepetition)
            ->Repetitions(kProcessRepetitions)
            ->ReportAggregatesOnly(true);
    }
    for (const int which : {0, 1}) {
        benchmark::RegisterBenchmark(ProcessOpenTwiceName(kMillionRows, which).c_str(), openTwice, kMillionRows, which)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(kRunsPerRepetition)
            ->Repetitions(kProcessRepetitions)
            ->ReportAggregatesOnly(true);
    }
}

} // namespace karben::bench
