#include "ResultTable.h"

#include "Registry.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <sstream>

namespace karben::bench {

bool MedianCollector::ReportContext(const Context& context)
{
    m_cpus = context.cpu_info.num_cpus;
    return m_display.ReportContext(context);
}

void MedianCollector::ReportRuns(const std::vector<Run>& runs)
{
    m_display.ReportRuns(runs);
    for (const Run& run : runs) {
        const std::string& name = run.run_name.function_name;
        if (run.error_occurred) {
            m_medians[name].error = run.error_message;
            continue;
        }
        if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median") {
            continue;
        }
        Median& median = m_medians[name];
        median.seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        for (const auto& [counter, value] : run.counters) {
            median.counters[counter] = value.value;
        }
    }
}

namespace {

enum class Kind {
    Throughput, // bytes_per_second; the cost is its inverse
    Time,       // seconds per iteration
    Memory,     // peak_kib
};

struct Row {
    std::string measure;
    std::vector<std::string> values; // summed
    std::string baselineLabel;
    std::vector<std::string> baselines; // summed
    Kind kind = Kind::Time;
    std::optional<double> target;
};

std::string fixed(double value, int decimals)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

std::string showTime(double seconds)
{
    if (seconds < 1e-6) {
        return fixed(seconds * 1e9, 1) + " ns";
    }
    if (seconds < 1e-3) {
        return fixed(seconds * 1e6, 1) + " µs";
    }
    if (seconds < 1) {
        return fixed(seconds * 1e3, 1) + " ms";
    }
    return fixed(seconds, 2) + " s";
}

std::string show(Kind kind, double amount)
{
    switch (kind) {
    case Kind::Throughput:
        return fixed(amount / (1024.0 * 1024.0), amount < 100 * 1048576.0 ? 1 : 0) + " MiB/s";
    case Kind::Time:
        return showTime(amount);
    case Kind::Memory:
        return fixed(amount / 1024.0, 1) + " MiB";
    }
    return {};
}

// The measured amount (rate, seconds or KiB), or the reason there is none.
std::optional<double> amountOf(const MedianCollector& collected, Kind kind, const std::vector<std::string>& names,
                               std::string& missing)
{
    double sum = 0;
    for (const std::string& name : names) {
        const auto found = collected.medians().find(name);
        if (found == collected.medians().end()) {
            missing = "not run";
            return std::nullopt;
        }
        const Median& median = found->second;
        if (!median.error.empty()) {
            missing = "error: " + median.error;
            return std::nullopt;
        }
        const char* counter = kind == Kind::Throughput ? "bytes_per_second" : kind == Kind::Memory ? "peak_kib" : "";
        if (kind == Kind::Time) {
            sum += median.seconds;
        } else if (const auto value = median.counters.find(counter); value != median.counters.end()) {
            sum += value->second;
        } else {
            missing = "no measurement";
            return std::nullopt;
        }
    }
    return sum;
}

std::string sizeText(std::size_t bytes)
{
    if (bytes >= 1 << 20) {
        return std::to_string(bytes >> 20) + " MB";
    }
    return std::to_string(bytes >> 10) + " KB";
}

std::vector<Row> rows()
{
    std::vector<Row> table;
    for (std::size_t k = 0; k < kCoreSizes.size(); ++k) {
        const std::string size = sizeText(kCoreSizes[k].bytes);
        table.push_back({"read step (ReadSaveStep), " + size + " save",
                         {CoreName("read_step", k)},
                         "plain read",
                         {CoreName("plain_read", k)},
                         Kind::Throughput,
                         {}});
        table.push_back({"write step (WriteSaveStep), " + size + " save",
                         {CoreName("write_step", k)},
                         "plain in-place write + fsync",
                         {CoreName("plain_write", k)},
                         Kind::Throughput,
                         {}});
    }
    const std::size_t largest = kCoreSizes.size() - 1;
    table.push_back({"read step + write step, " + sizeText(kCoreSizes[largest].bytes) + " save",
                     {CoreName("read_step", largest), CoreName("write_step", largest)},
                     "plain read + write",
                     {CoreName("plain_read", largest), CoreName("plain_write", largest)},
                     Kind::Time,
                     1.6});
    table.push_back(
        {"TextToNumber, per call", {"core/TextToNumber"}, "std::from_chars", {"core/from_chars"}, Kind::Time, {}});
    table.push_back(
        {"NumberToText, per call", {"core/NumberToText"}, "std::to_chars", {"core/to_chars"}, Kind::Time, {}});
    table.push_back({"LookupItemName with AnsiFieldToText, per call",
                     {"core/LookupItemName"},
                     "same iconv conversion, converter kept open",
                     {"core/iconv_reused"},
                     Kind::Time,
                     {}});
    for (std::size_t k = 0; k < kWindowRows.size(); ++k) {
        const std::string rowsText =
            std::to_string(kWindowRows[k]) + (kWindowRows[k] == 1 ? " item row" : " item rows");
        table.push_back({"LoadSaveFile, " + rowsText + ", 5 characters",
                         {WindowName("LoadSaveFile", k)},
                         "create and show the same controls",
                         {WindowName("create_controls", k)},
                         Kind::Time,
                         1.5});
    }
    for (std::size_t k = 0; k < kWindowRows.size(); ++k) {
        const std::string rowsText =
            std::to_string(kWindowRows[k]) + (kWindowRows[k] == 1 ? " item row" : " item rows");
        table.push_back({"WriteSaveFile, " + rowsText,
                         {WindowName("WriteSaveFile", k)},
                         "write step of the same save",
                         {WindowName("write_step", k)},
                         Kind::Time,
                         {}});
    }
    table.push_back({"start-up to first idle window (process)",
                     {"process/editor_startup"},
                     "empty Qt window, same size",
                     {"process/empty_window"},
                     Kind::Time,
                     1.2});
    table.push_back({"start-up to first idle window (process)",
                     {"process/editor_startup"},
                     "same window with one line of Korean text",
                     {"process/text_window"},
                     Kind::Time,
                     {}});
    table.push_back({"peak memory (VmHWM), 101 item rows loaded",
                     {"process/editor_101_rows"},
                     "empty Qt window",
                     {"process/empty_window"},
                     Kind::Memory,
                     1.5});
    table.push_back({"peak memory (VmHWM), 101 item rows loaded",
                     {"process/editor_101_rows"},
                     "same window with one line of Korean text",
                     {"process/text_window"},
                     Kind::Memory,
                     {}});
    table.push_back({"peak memory (VmHWM) at start-up, nothing loaded",
                     {"process/editor_startup"},
                     "empty Qt window",
                     {"process/empty_window"},
                     Kind::Memory,
                     {}});
    return table;
}

} // namespace

Table MakeTable(const MedianCollector& collected)
{
    Table table;
    std::ostringstream out;
    out << "| measure | value | baseline | ratio | target | result |\n";
    out << "|---|---:|---|---:|---:|---|\n";
    for (const Row& row : rows()) {
        std::string missing;
        const std::optional<double> value = amountOf(collected, row.kind, row.values, missing);
        const std::optional<double> baseline = amountOf(collected, row.kind, row.baselines, missing);
        const std::string target = row.target ? "≤ " + fixed(*row.target, 1) : "—";
        out << "| " << row.measure << " | ";
        if (!value || !baseline || *value <= 0 || *baseline <= 0) {
            out << missing << " | " << row.baselineLabel << " | — | " << target << " | "
                << (row.target ? "**fail**" : "—") << " |\n";
            if (row.target) {
                table.allTargetsMet = false;
            }
            continue;
        }
        // A cost ratio: time or memory of the measure over that of its baseline.
        const double ratio = row.kind == Kind::Throughput ? *baseline / *value : *value / *baseline;
        std::string result = "—";
        if (row.target) {
            const bool met = ratio <= *row.target;
            result = met ? "pass" : "**fail**";
            table.allTargetsMet = table.allTargetsMet && met;
        }
        out << show(row.kind, *value) << " | " << row.baselineLabel << ": " << show(row.kind, *baseline) << " | "
            << fixed(ratio, 2) << " | " << target << " | " << result << " |\n";
    }
    table.text = out.str();
    return table;
}

} // namespace karben::bench
