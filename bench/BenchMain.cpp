// One run of every measurement, without a display, then one table of medians
// and ratios against the targets on standard output. Google Benchmark's own
// report goes to standard error; its flags work as usual (a filter leaves the
// other rows of the table empty).

#include "Registry.h"
#include "ResultTable.h"

#include "editor/KarbenEditor.h"

#include <QApplication>
#include <QSize>

#include <benchmark/benchmark.h>

#include <cstring>
#include <exception>
#include <iostream>
#include <sched.h>
#include <string>
#include <vector>

namespace {

// Offscreen, and no desktop theme: the same for this process and the
// programs it starts.
void runWithoutDisplay()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    qunsetenv("QT_QPA_PLATFORMTHEME");
}

// One CPU for this process and the programs it starts: a move to another CPU
// in the middle of a measurement showed as a slow mode of up to 2x.
void pinToOneCpu()
{
    if (const int cpu = sched_getcpu(); cpu >= 0) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        (void)sched_setaffinity(0, sizeof one, &one);
    }
}

bool hasFlag(int argc, char** argv, const char* flag)
{
    for (int k = 1; k < argc; ++k) {
        if (std::strncmp(argv[k], flag, std::strlen(flag)) == 0) {
            return true;
        }
    }
    return false;
}

// Google Benchmark takes its flags; each measurement and its baseline take
// turns unless told otherwise, so a slow moment of the machine does not fall
// on one side only. Returns what is left for Qt.
std::vector<char*> initializeBenchmark(int argc, char** argv)
{
    static std::string interleave = "--benchmark_enable_random_interleaving=true";
    std::vector<char*> arguments(argv, argv + argc);
    if (!hasFlag(argc, argv, "--benchmark_enable_random_interleaving")) {
        arguments.push_back(interleave.data());
    }
    int count = static_cast<int>(arguments.size());
    arguments.push_back(nullptr);
    benchmark::Initialize(&count, arguments.data());
    arguments.resize(static_cast<std::size_t>(count));
    return arguments;
}

// Fills the bench folder, makes it the current directory and starts the
// editor once there. Returns the size of its window, which the empty window
// of the process measurements copies.
QSize prepareFolderAndEditor()
{
    karben::bench::PrepareBenchFolder(KARBEN_BENCH_DATA_DIR);
    karben::KarbenEditor editor;
    if (!editor.runLoad()) {
        throw std::runtime_error("the editor does not start in " KARBEN_BENCH_DATA_DIR);
    }
    editor.show();
    QCoreApplication::processEvents();
    return editor.size();
}

void registerBenchmarks(const QSize& editorWindow)
{
    karben::bench::RegisterCoreBenchmarks();
    karben::bench::RegisterWindowBenchmarks();
    karben::bench::RegisterProcessBenchmarks(editorWindow.width(), editorWindow.height());
}

// Google Benchmark's report to standard error; the medians kept. True when
// every measurement ran without an error.
bool runBenchmarks(karben::bench::MedianCollector& collector)
{
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();
    bool ok = true;
    for (const auto& [name, median] : collector.medians()) {
        ok = ok && median.error.empty();
    }
    return ok;
}

void printTable(const karben::bench::MedianCollector& collector)
{
    using namespace karben::bench;
    const Table table = MakeTable(collector);
    std::cout << "Release build, " << collector.cpus()
              << " CPUs (pinned to one), no display (Qt offscreen). Medians of " << kRepetitions
              << " repetitions (in new windows: " << 2 * kLoadRepetitions + 1
              << " x 3; whole programs: " << kProcessRepetitions
              << " x 3 runs), measures and baselines interleaved at random. Ratio = time (or memory) of the "
                 "measure / that of its baseline.\n\n"
              << table.text << "\n"
              << (table.allTargetsMet ? "All targets met." : "Some targets were missed.") << "\n";
}

} // namespace

int main(int argc, char* argv[])
{
    runWithoutDisplay();
    pinToOneCpu();
    std::vector<char*> arguments = initializeBenchmark(argc, argv);
    int count = static_cast<int>(arguments.size());
    arguments.push_back(nullptr);
    QApplication app(count, arguments.data());

    QSize editorWindow;
    try {
        editorWindow = prepareFolderAndEditor();
    } catch (const std::exception& error) {
        std::cerr << "bench: " << error.what() << "\n";
        return 1;
    }
    // For script/bench --instructions, which starts the empty windows itself.
    if (hasFlag(count, arguments.data(), "--print_window_size")) {
        std::cout << editorWindow.width() << "x" << editorWindow.height() << "\n";
        return 0;
    }
    registerBenchmarks(editorWindow);

    benchmark::ConsoleReporter console(benchmark::ConsoleReporter::OO_Tabular);
    console.SetOutputStream(&std::cerr);
    console.SetErrorStream(&std::cerr);
    karben::bench::MedianCollector collector(console);
    const bool ok = runBenchmarks(collector);
    printTable(collector);
    return ok ? 0 : 1;
}
