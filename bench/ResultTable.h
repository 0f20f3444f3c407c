#pragma once

// Collects the medians of a run and pairs each measurement with its baseline
// and target in one Markdown table.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace karben::bench {

struct Median {
    double seconds = 0;                     // per iteration, wall clock or manual
    std::map<std::string, double> counters; // medians as well
    std::string error;                      // set when the measurement failed
};

// Passes everything on to `display` (the usual console output) and keeps the
// medians by benchmark name.
class MedianCollector : public benchmark::BenchmarkReporter {
public:
    explicit MedianCollector(benchmark::BenchmarkReporter& display) : m_display(display) {}

    bool ReportContext(const Context& context) override;
    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override { m_display.Finalize(); }

    [[nodiscard]] const std::map<std::string, Median>& medians() const { return m_medians; }
    [[nodiscard]] int cpus() const { return m_cpus; }

private:
    benchmark::BenchmarkReporter& m_display;
    std::map<std::string, Median> m_medians;
    int m_cpus = 0;
};

// The table, and whether every target with a measurement was met.
struct Table {
    std::string text;
    bool allTargetsMet = true;
};
[[nodiscard]] Table MakeTable(const MedianCollector& collected);

} // namespace karben::bench
