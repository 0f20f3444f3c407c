/*
 * Turns the medians of a benchmark run into a Markdown table of cost ratios. The collector stands
 * between the benchmark library and the console reporter: it forwards what it receives and keeps
 * medians and errors under the name a benchmark was registered with. After the run, MakeTable
 * walks a fixed list of rows, looks up the names on both sides of a row and divides the cost of
 * the measure by that of its baseline. The link between run and table is the name string alone, so
 * a name in the list has to match a registered one to the letter.
 */
#include "ResultTable.h"

#include "Registry.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <sstream>

namespace karben::bench {

// The display's answer is passed back because the library runs no benchmarks when a reporter
// returns false here.
bool MedianCollector::ReportContext(const Context& context)
{
    m_cpus = context.cpu_info.num_cpus;
    return m_display.ReportContext(context);
}

// Stores failures and medians; single repetitions and the other aggregates reach the display but
// leave no entry. Forwarding comes first, so the console shows a batch before it is filtered.
void MedianCollector::ReportRuns(const std::vector<Run>& runs)
{
    m_display.ReportRuns(runs);
    for (const Run& run : runs) {
        // The bare registered name, without the parts the library appends for iterations,
        // repetitions and the kind of timing, nor the aggregate's suffix. The table's lookups
        // depend on that.
        const std::string& name = run.run_name.function_name;
        if (run.error_occurred) {
            // The error stays even if the other repetitions still give a median later, and
            // amountOf checks it first, so a partly failed benchmark counts as failed. With
            // several failures the last message is kept.
            m_medians[name].error = run.error_message;
            continue;
        }
        // The library computes aggregates from two repetitions upwards, so a benchmark run once
        // has no median and shows in the table as not run.
        if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median") {
            continue;
        }
        Median& median = m_medians[name];
        // The adjusted time is in the benchmark's own unit; dividing by the unit's multiplier
        // gives seconds. A median of 12 ms becomes 12 / 1000 = 0.012.
        median.seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        for (const auto& [counter, value] : run.counters) {
            median.counters[counter] = value.value;
        }
    }
}

namespace {

// Decides which figure amountOf reads, how show prints it and which way round the ratio is taken.
// A new kind needs a case in all three places.
enum class Kind {
    Throughput, // bytes_per_second; the cost is its inverse
    Time,       // seconds per iteration
    Memory,     // peak_kib
};

// One line of the table. The rows are filled by position, so the order of the fields matters, and
// a new field belongs at the end with a default, as the two lists of subtracted parts have.
struct Row {
    std::string measure;
    std::vector<std::string> values; // summed
    std::string baselineLabel;
    std::vector<std::string> baselines; // summed
    Kind kind = Kind::Time;
    // The largest cost ratio that still passes. Empty means that the row is shown for information
    // and cannot fail the run.
    std::optional<double> target;
    // Taken off the value and the baseline: a part that is measured alone.
    std::vector<std::string> valuesLess = {};
    std::vector<std::string> baselinesLess = {};
};

std::string fixed(double value, int decimals)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

// The unit is chosen before rounding, so a value just under a limit keeps the smaller unit:
// 0.00099996 s is printed as 1000.0 µs.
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
        // One decimal below 100 MiB/s and none from there on: 42.3 MiB/s, but 850 MiB/s.
        return fixed(amount / (1024.0 * 1024.0), amount < 100 * 1048576.0 ? 1 : 0) + " MiB/s";
    case Kind::Time:
        return showTime(amount);
    case Kind::Memory:
        return fixed(amount / 1024.0, 1) + " MiB";
    }
    // Reached only by a value outside the enumerators, since the cases above return.
    return {};
}

// The measured amount (rate, seconds or KiB), or the reason there is none.
std::optional<double> amountOf(const MedianCollector& collected, Kind kind, const std::vector<std::string>& names,
                               std::string& missing)
{
    // Time rows may add several measurements: 0.2 s of reading and 0.3 s of writing give 0.5 s.
    // The throughput and memory rows name one measurement per side, because added rates are not
    // the rate of the combined work.
    double sum = 0;
    for (const std::string& name : names) {
        const auto found = collected.medians().find(name);
        // A benchmark left out of the run is an ordinary case, so its absence becomes a reason to
        // print, not an exception.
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
            // The benchmark ran but did not set the counter this kind needs.
            missing = "no measurement";
            return std::nullopt;
        }
    }
    return sum;
}

// The sum of one list less the sum of another, for a part that cannot be timed by itself: 50 ms
// for the whole and 20 ms for the known part leave 30 ms. Both are medians of separate benchmarks,
// so noise can bring the difference to zero or below; MakeTable does not form a ratio from such a
// value.
std::optional<double> amountLess(const MedianCollector& collected, Kind kind, const std::vector<std::string>& names,
                                 const std::vector<std::string>& less, std::string& missing)
{
    const std::optional<double> whole = amountOf(collected, kind, names, missing);
    if (!whole || less.empty()) {
        return whole;
    }
    const std::optional<double> part = amountOf(collected, kind, less, missing);
    return part ? std::optional(*whole - *part) : std::nullopt;
}

// Binary units, rounded down by the shift: 1,572,864 bytes gives 1 MB.
std::string sizeText(std::size_t bytes)
{
    if (bytes >= 1 << 20) {
        return std::to_string(bytes >> 20) + " MB";
    }
    return std::to_string(bytes >> 10) + " KB";
}

// "1,000,000 items"
std::string itemsText(std::size_t slotIndex)
{
    const std::string digits = std::to_string(kWindowRows.at(slotIndex));
    std::string grouped;
    for (std::size_t k = 0; k < digits.size(); ++k) {
        // A comma goes in where the digits still to come are a multiple of three. For 1000000 that
        // is before positions 1 and 4, giving 1,000,000. The test for k > 0 keeps 100 from
        // becoming ",100".
        if (k > 0 && (digits.size() - k) % 3 == 0) {
            grouped += ',';
        }
        grouped += digits[k];
    }
    return grouped + (kWindowRows.at(slotIndex) == 1 ? " item" : " items");
}

// The table's rows in the order they are printed. Names come from the helpers in Registry.h where
// there is one, so that registration and lookup agree. A measurement may be used by several rows,
// and a slot size may appear only where the benchmark is registered for it.
std::vector<Row> rows()
{
    std::vector<Row> table;
    for (std::size_t k = 0; k < kCoreSizes.size(); ++k) {
        const std::string size = sizeText(kCoreSizes[k].bytes);
        table.push_back({"read step (ReadSaveStep), " + size + " save",
                         {CoreName("read_step", k)},
                         "plain read (open, fstat, read() into a new buffer)",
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
    // The last entry is taken as the largest, which relies on kCoreSizes being in ascending order.
    const std::size_t largest = kCoreSizes.size() - 1;
    table.push_back({"read step + write step, " + sizeText(kCoreSizes[largest].bytes) + " save",
                     {CoreName("read_step", largest), CoreName("write_step", largest)},
                     "plain read + write",
                     {CoreName("plain_read", largest), CoreName("plain_write", largest)},
                     Kind::Time,
                     1.6});
    // These names are written out, as are those of the conversions below, so a change where they
    // are registered has to be repeated here.
    table.push_back({"read step (ReadSaveStep), " + itemsText(kMillionRows) + ", 5 characters, warm",
                     {"core/read_step/1000000rows"},
                     "memcpy of as many bytes, to two buffers in turn",
                     {"core/memcpy/1000000rows"},
                     Kind::Throughput,
                     1.5});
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
    // Opening is compared with opening one item, so the ratio shows how far the cost grows with
    // the slot. The largest slot has the tighter target, 1.45 against 1.5.
    for (const std::size_t k : {kTenThousandRows, kHundredThousandRows, kMillionRows}) {
        table.push_back({"open a slot (LoadSaveFile), " + itemsText(k) + ", 5 characters",
                         {WindowName("LoadSaveFile", k)},
                         "the same, " + itemsText(kOneRow) + " (one row drawn)",
                         {WindowName("LoadSaveFile", kOneRow)},
                         Kind::Time,
                         k == kMillionRows ? 1.45 : 1.5});
    }
    // Both sides lose their own read step: (open a million - read a million) / (open one - read
    // one). The empty target has to be written out to reach the two lists behind it.
    table.push_back({"the same less its read step (the window's part), " + itemsText(kMillionRows),
                     {WindowName("LoadSaveFile", kMillionRows)},
                     "the same, " + itemsText(kOneRow),
                     {WindowName("LoadSaveFile", kOneRow)},
                     Kind::Time,
                     {},
                     {WindowName("read_step", kMillionRows)},
                     {WindowName("read_step", kOneRow)}});
    // The other half of the split above, set against the whole one-item open and not against a
    // one-item read.
    table.push_back({"read step alone (ReadSaveStep), " + itemsText(kMillionRows),
                     {WindowName("read_step", kMillionRows)},
                     "open a slot, " + itemsText(kOneRow),
                     {WindowName("LoadSaveFile", kOneRow)},
                     Kind::Time,
                     {}});
    table.push_back({"first open of a slot in a new process, " + itemsText(kMillionRows),
                     {ProcessOpenTwiceName(kMillionRows, 0)},
                     "the second open of the same slot in that process",
                     {ProcessOpenTwiceName(kMillionRows, 1)},
                     Kind::Time,
                     {}});
    // The same value appears twice with different baselines; only the one that holds the load's
    // texts carries a target.
    for (const std::size_t k : {kOneRow, kHundredRows}) {
        // Against the same controls holding the same texts: what is left is
        // the load's own work, not Qt laying out its texts.
        table.push_back({"LoadSaveFile, " + itemsText(k) + ", 5 characters",
                         {WindowName("LoadSaveFile", k)},
                         "create and show the same visible controls holding the load's texts (every row in view, "
                         "in a holder as tall as the load makes it; panels, money, buttons)",
                         {WindowName("create_controls_texts", k)},
                         Kind::Time,
                         1.1});
        table.push_back({"LoadSaveFile, " + itemsText(k) + ", 5 characters",
                         {WindowName("LoadSaveFile", k)},
                         "create and show the same visible controls, empty (every row in view, in a holder as "
                         "tall as the load makes it; panels, money, buttons)",
                         {WindowName("create_controls", k)},
                         Kind::Time,
                         {}});
    }
    // The process benchmarks deliver a time and a peak_kib counter under one name; Memory picks
    // the counter.
    table.push_back({"peak memory (VmHWM), " + itemsText(kMillionRows) + " loaded (process)",
                     {ProcessOpenName(kMillionRows)},
                     itemsText(kOneRow) + " loaded",
                     {ProcessOpenName(kOneRow)},
                     Kind::Memory,
                     1.3});
    table.push_back({"scroll one page (LargeChange) and paint, " + itemsText(kMillionRows),
                     {WindowName("scroll_page", kMillionRows)},
                     itemsText(kHundredRows) + " (as many rows drawn)",
                     {WindowName("scroll_page", kHundredRows)},
                     Kind::Time,
                     1.2});
    table.push_back({"\"모든 수량 바꾸기…\" and paint, " + itemsText(kMillionRows),
                     {WindowName("all_amounts", kMillionRows)},
                     "scroll one page and paint, " + itemsText(kMillionRows),
                     {WindowName("scroll_page", kMillionRows)},
                     Kind::Time,
                     std::nullopt});
    // Saving has a row for each slot size, but only the million-item slot is held to a target.
    for (std::size_t k = 0; k < kWindowRows.size(); ++k) {
        std::optional<double> target;
        if (k == kMillionRows) {
            target = 1.5;
        }
        table.push_back({"\"저장\" (WriteSaveFile), " + itemsText(k),
                         {WindowName("WriteSaveFile", k)},
                         "write step of the same save (nothing drawn)",
                         {WindowName("write_step", k)},
                         Kind::Time,
                         target});
    }
    // The ratio reads as a share: 0.25 would mean that the copy takes a quarter of the time of the
    // write step.
    table.push_back({"the copy of the model that \"저장\" makes, alone, " + itemsText(kMillionRows),
                     {WindowName("copy_model", kMillionRows)},
                     "write step of the same save (nothing drawn)",
                     {WindowName("write_step", kMillionRows)},
                     Kind::Time,
                     {}});
    for (const std::size_t k : {kHundredThousandRows, kMillionRows}) {
        std::optional<double> target;
        if (k == kMillionRows) {
            target = 1.5;
        }
        table.push_back({"close the window, " + itemsText(k) + " loaded",
                         {WindowName("close", k)},
                         itemsText(kOneRow) + " loaded",
                         {WindowName("close", kOneRow)},
                         Kind::Time,
                         target});
    }
    // Freeing the model is timed by a benchmark of its own and taken off both sides, as the read
    // step is for opening.
    table.push_back({"the same less freeing the model (the window's part), " + itemsText(kMillionRows),
                     {WindowName("close", kMillionRows)},
                     itemsText(kOneRow),
                     {WindowName("close", kOneRow)},
                     Kind::Time,
                     {},
                     {WindowName("free_model", kMillionRows)},
                     {WindowName("free_model", kOneRow)}});
    table.push_back({"start-up to first idle window (process)",
                     {"process/editor_startup"},
                     "empty Qt window, same size (no text: never starts the font system)",
                     {"process/empty_window"},
                     Kind::Time,
                     {}});
    // The start-up time again, now held to a target: this baseline draws text too, so the cost of
    // the font system is on both sides.
    table.push_back({"start-up to first idle window (process)",
                     {"process/editor_startup"},
                     "same window with one line of Korean text in the editor's two faces",
                     {"process/text_window"},
                     Kind::Time,
                     1.15});
    table.push_back({"peak memory (VmHWM), " + itemsText(kHundredRows) + " loaded (process)",
                     {ProcessOpenName(kHundredRows)},
                     "empty Qt window (no text)",
                     {"process/empty_window"},
                     Kind::Memory,
                     {}});
    table.push_back({"peak memory (VmHWM), " + itemsText(kHundredRows) + " loaded (process)",
                     {ProcessOpenName(kHundredRows)},
                     "same window with one line of Korean text",
                     {"process/text_window"},
                     Kind::Memory,
                     1.2});
    table.push_back({"peak memory (VmHWM) at start-up, nothing loaded",
                     {"process/editor_startup"},
                     "same window with one line of Korean text",
                     {"process/text_window"},
                     Kind::Memory,
                     {}});
    table.push_back({"peak memory (VmHWM) at start-up, nothing loaded",
                     {"process/editor_startup"},
                     "empty Qt window (no text)",
                     {"process/empty_window"},
                     Kind::Memory,
                     {}});
    return table;
}

} // namespace

// Builds the text and the overall verdict together in one pass over the rows; it reads the
// collected medians and changes nothing in them.
Table MakeTable(const MedianCollector& collected)
{
    Table table;
    std::ostringstream out;
    out << "| measure | value | baseline | ratio | target | result |\n";
    out << "|---|---:|---|---:|---:|---|\n";
    for (const Row& row : rows()) {
        // Shared by both lookups, which run even if the first fails. When both sides are missing,
        // the baseline's reason is the one printed.
        std::string missing;
        const std::optional<double> value = amountLess(collected, row.kind, row.values, row.valuesLess, missing);
        const std::optional<double> baseline =
            amountLess(collected, row.kind, row.baselines, row.baselinesLess, missing);
        // 1.5, 1.45
        const bool hundredths = row.target && std::lround(*row.target * 100) % 10 != 0;
        // The second decimal is shown only when the target has one: 1.45 gives 145, which leaves
        // 5, while 1.5 gives 150, which leaves 0. Rounding first matters because 1.15 * 100 can
        // fall just short of 115.
        const std::string target = row.target ? "≤ " + fixed(*row.target, hundredths ? 2 : 1) : "—";
        out << "| " << row.measure << " | ";
        // Zero or negative amounts are treated like missing ones, as they would give a division by
        // zero or a meaningless ratio.
        if (!value || !baseline || *value <= 0 || *baseline <= 0) {
            out << missing << " | " << row.baselineLabel << " | — | " << target << " | "
                << (row.target ? "**fail**" : "—") << " |\n";
            // A target that could not be checked counts as not met, so a filtered or failed run
            // cannot pass by leaving measurements out.
            if (row.target) {
                table.allTargetsMet = false;
            }
            continue;
        }
        // A cost ratio: time or memory of the measure over that of its baseline.
        const double ratio = row.kind == Kind::Throughput ? *baseline / *value : *value / *baseline;
        std::string result = "—";
        if (row.target) {
            // The unrounded ratio is compared and equality passes. A ratio of 1.504 is printed as
            // 1.50 and still fails a target of 1.5.
            const bool met = ratio <= *row.target;
            result = met ? "pass" : "**fail**";
            // An earlier failure stays, whatever later rows give.
            table.allTargetsMet = table.allTargetsMet && met;
        }
        // Fills the same six columns as the header; the baseline's label and amount share one
        // cell.
        out << show(row.kind, *value) << " | " << row.baselineLabel << ": " << show(row.kind, *baseline) << " | "
            << fixed(ratio, 2) << " | " << target << " | " << result << " |\n";
    }
    table.text = out.str();
    return table;
}

} // namespace karben::bench
