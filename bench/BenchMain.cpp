// One run of every measurement, without a display, then one table of medians
// and ratios against the targets on standard output. Google Benchmark's own
// report goes to standard error; its flags work as usual (a filter leaves the
// other rows of the table empty).

#include "Registry.h"
#include "ResultTable.h"

#include "editor/KarbenEditor.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstring>
#include <exception>
#include <iostream>
#include <sched.h>
#include <string>
#include <vector>

namespace {

bool hasFlag(int argc, char** argv, const char* flag)
{
    for (int k = 1; k < argc; ++k) {
        if (std::strncmp(argv[k], flag, std::strlen(flag)) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char* argv[])
{
    // Offscreen, and no desktop theme: the same for this process and the
    // programs it starts.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    qunsetenv("QT_QPA_PLATFORMTHEME");

    // One CPU for this process and the programs it starts: a move to another
    // CPU in the middle of a measurement showed as a slow mode of up to 2x.
    if (const int cpu = sched_getcpu(); cpu >= 0) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        (void)sched_setaffinity(0, sizeof one, &one);
    }

    // Each measurement and its baseline take turns, so a slow moment of the
    // machine does not fall on one side only.
    std::vector<char*> arguments(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    if (!hasFlag(argc, argv, "--benchmark_enable_random_interleaving")) {
        arguments.push_back(interleave.data());
    }
    int count = static_cast<int>(arguments.size());
    arguments.push_back(nullptr);
    benchmark::Initialize(&count, arguments.data());

    QApplication app(count, arguments.data());
    int width = 0;
    int height = 0;
    try {
        karben::bench::PrepareBenchFolder(KARBEN_BENCH_DATA_DIR);
        karben::KarbenEditor editor;
        if (!editor.runLoad()) {
            throw std::runtime_error("the editor does not start in " KARBEN_BENCH_DATA_DIR);
        }
        editor.show();
        QCoreApplication::processEvents();
        width = editor.width();
        height = editor.height();
    } catch (const std::exception& error) {
        std::cerr << "bench: " << error.what() << "\n";
        return 1;
    }

    karben::bench::RegisterCoreBenchmarks();
    karben::bench::RegisterWindowBenchmarks();
    karben::bench::RegisterProcessBenchmarks(width, height);

    benchmark::ConsoleReporter console(benchmark::ConsoleReporter::OO_Tabular);
    console.SetOutputStream(&std::cerr);
    console.SetErrorStream(&std::cerr);
    karben::bench::MedianCollector collector(console);
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();

    bool failed = false;
    for (const auto& [name, median] : collector.medians()) {
        failed = failed || !median.error.empty();
    }
    const karben::bench::Table table = karben::bench::MakeTable(collector);
    std::cout << "Release build, " << collector.cpus()
              << " CPUs (pinned to one), no display (Qt offscreen). Medians of " << karben::bench::kRepetitions
              << " repetitions (loads into a new window: " << 2 * karben::bench::kLoadRepetitions + 1
              << " x 3 loads, 1,000 rows: " << karben::bench::kLoadRepetitions
              << " loads, 10,000 rows: " << karben::bench::kSlowRepetitions
              << " loads; whole programs: " << karben::bench::kProcessRepetitions
              << " x 3 runs), measures and baselines interleaved at random. Ratio = time (or memory) of the "
                 "measure / that of its baseline.\n\n"
              << table.text << "\n"
              << (table.allTargetsMet ? "All targets met." : "Some targets were missed.") << "\n";
    return failed ? 1 : 0;
}
