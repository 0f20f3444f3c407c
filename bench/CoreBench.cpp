// The core beside its limits: the read and write steps beside plain POSIX
// reads and writes of the same bytes, the number conversions beside
// std::from_chars and std::to_chars, the item-name lookup beside the same
// iconv conversion with one converter kept open.

#include "Registry.h"

#include "catalogue/ItemCatalogue.h"
#include "savedata/SaveFile.h"
#include "textconv/NumberText.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <iconv.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace karben::bench {

namespace {

void skip(benchmark::State& state, const std::string& why)
{
    state.SkipWithError(why.c_str());
}

// A plain read, as a program reads a file once: open, size from fstat, a new
// buffer of that size, read until the end, close.
bool plainRead(const std::string& file, std::vector<std::uint8_t>& out)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    out = std::vector<std::uint8_t>(static_cast<std::size_t>(ok ? st.st_size : 0));
    std::size_t done = 0;
    while (ok && done < out.size()) {
        const ssize_t got = ::read(fd, out.data() + done, out.size() - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        ok = got > 0;
        done += ok ? static_cast<std::size_t>(got) : 0;
    }
    return ::close(fd) == 0 && ok;
}

// A plain write of the same kind as the write step: in place from the first
// byte of an existing file, no truncation, flushed to disk with fsync.
bool plainWrite(const std::string& file, const std::vector<std::uint8_t>& bytes)
{
    const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    bool ok = true;
    std::size_t done = 0;
    while (ok && done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        ok = put > 0;
        done += ok ? static_cast<std::size_t>(put) : 0;
    }
    ok = ok && ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

void readStep(benchmark::State& state, std::size_t sizeIndex)
{
    const std::string file = CoreStepFile(sizeIndex);
    SaveGame game;
    std::int32_t previous = 0;
    for (auto _ : state) {
        if (const Status read = ReadSaveStep(file, game, previous).status; !read) {
            skip(state, read.message);
            break;
        }
        benchmark::DoNotOptimize(game.Items.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(LayoutSize(game)));
}

void plainReadOf(benchmark::State& state, std::size_t sizeIndex)
{
    const std::string file = CorePlainFile(sizeIndex);
    std::vector<std::uint8_t> bytes;
    for (auto _ : state) {
        if (!plainRead(file, bytes)) {
            skip(state, file + ": " + std::strerror(errno));
            break;
        }
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

// The slot file with a million items (and five characters), read into the
// same model again and again, as the read step's floor is measured: against
// a memcpy of as many bytes between two buffers already in memory.
std::string millionItemsFile()
{
    return "Save.00" + std::to_string(kMillionRows + 1);
}

void readMillionItems(benchmark::State& state)
{
    SaveGame game;
    std::int32_t previous = 0;
    for (auto _ : state) {
        if (const Status read = ReadSaveStep(millionItemsFile(), game, previous).status; !read) {
            skip(state, read.message);
            break;
        }
        benchmark::DoNotOptimize(game.Items.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(LayoutSize(game)));
}

// The read step builds each model beside the last one, which it replaces
// only then: so the copies here go to two destinations in turn.
void memcpyMillionItems(benchmark::State& state)
{
    SaveGame game;
    std::int32_t previous = 0;
    if (const Status read = ReadSaveStep(millionItemsFile(), game, previous).status; !read) {
        skip(state, read.message);
        return;
    }
    const std::vector<std::uint8_t> from(LayoutSize(game), 1);
    std::array<std::vector<std::uint8_t>, 2> to = {std::vector<std::uint8_t>(from.size(), 2),
                                                   std::vector<std::uint8_t>(from.size(), 3)};
    std::size_t next = 0;
    for (auto _ : state) {
        std::memcpy(to[next].data(), from.data(), from.size());
        benchmark::DoNotOptimize(to[next].data());
        benchmark::ClobberMemory();
        next ^= 1;
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(from.size()));
}

// As "저장" does it: an edited model over the one loaded, the whole file
// compared first. Each save's model is what the next one compares with.
void writeStep(benchmark::State& state, std::size_t sizeIndex)
{
    const std::string file = CoreStepFile(sizeIndex);
    SaveGame loaded;
    std::int32_t previous = 0;
    if (const Status read = ReadSaveStep(file, loaded, previous).status; !read) {
        skip(state, read.message);
        return;
    }
    SaveGame edited = loaded;
    edited.Header.Money ^= 1;
    const SaveGame* onDisk = &loaded;
    const SaveGame* next = &edited;
    for (auto _ : state) {
        if (const Status written = WriteSaveStep(file, *next, *onDisk).status; !written) {
            skip(state, written.message);
            break;
        }
        std::swap(onDisk, next);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(LayoutSize(loaded)));
}

void plainWriteOf(benchmark::State& state, std::size_t sizeIndex)
{
    const std::string file = CorePlainFile(sizeIndex);
    std::vector<std::uint8_t> bytes;
    if (!plainRead(file, bytes)) {
        skip(state, file + ": cannot read");
        return;
    }
    for (auto _ : state) {
        if (!plainWrite(file, bytes)) {
            skip(state, file + ": " + std::strerror(errno));
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

// What the boxes hold: NumberToText's output for typical values.
constexpr std::array<std::int32_t, 8> kValues = {0, 7, 150, 4096, 987654, -1, 2147483647, -2147483647 - 1};

std::array<std::string, kValues.size()> valueTexts()
{
    std::array<std::string, kValues.size()> texts;
    std::transform(kValues.begin(), kValues.end(), texts.begin(), [](std::int32_t v) { return NumberToText(v); });
    return texts;
}

void textToNumber(benchmark::State& state)
{
    const auto texts = valueTexts();
    std::size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(TextToNumber(texts[k++ % texts.size()]));
    }
}

void fromChars(benchmark::State& state)
{
    const auto texts = valueTexts();
    std::size_t k = 0;
    for (auto _ : state) {
        const std::string& text = texts[k++ % texts.size()];
        std::int32_t value = 0;
        benchmark::DoNotOptimize(std::from_chars(text.data(), text.data() + text.size(), value));
        benchmark::DoNotOptimize(value);
    }
}

void numberToText(benchmark::State& state)
{
    std::size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(NumberToText(kValues[k++ % kValues.size()]));
    }
}

void toChars(benchmark::State& state)
{
    std::size_t k = 0;
    for (auto _ : state) {
        char buffer[16];
        benchmark::DoNotOptimize(std::to_chars(buffer, buffer + sizeof buffer, kValues[k++ % kValues.size()]));
        benchmark::DoNotOptimize(buffer);
    }
}

bool loadCatalogue(benchmark::State& state, ItemCatalogue& catalogue)
{
    if (const Status loaded = LoadItemCatalogue(catalogue); !loaded) {
        skip(state, loaded.message);
        return false;
    }
    return true;
}

void lookupItemName(benchmark::State& state)
{
    ItemCatalogue catalogue;
    if (!loadCatalogue(state, catalogue)) {
        return;
    }
    std::int64_t id = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(LookupItemName(catalogue, id));
        id = (id + 1) % static_cast<std::int64_t>(kItemDefCount);
    }
}

// The same bytes through the same converter into a std::string, with the
// converter opened once instead of on every call.
void iconvReused(benchmark::State& state)
{
    ItemCatalogue catalogue;
    if (!loadCatalogue(state, catalogue)) {
        return;
    }
    iconv_t cd = iconv_open("UTF-8", "CP949");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        skip(state, "no CP949 converter");
        return;
    }
    std::size_t id = 0;
    for (auto _ : state) {
        const std::uint8_t* field = catalogue.Bytes.data() + kLeadingBlockSize + id * kItemDefSize;
        const auto* end = std::find(field, field + kItemDefNameSize, std::uint8_t{0});
        char* in = const_cast<char*>(reinterpret_cast<const char*>(field));
        std::size_t inLeft = static_cast<std::size_t>(end - field);
        char buffer[256];
        char* outPtr = buffer;
        std::size_t outLeft = sizeof buffer;
        iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        std::string name(buffer, static_cast<std::size_t>(outPtr - buffer));
        benchmark::DoNotOptimize(name);
        id = (id + 1) % kItemDefCount;
    }
    iconv_close(cd);
}

struct SizedBench {
    const char* name;
    void (*run)(benchmark::State&, std::size_t);
};
constexpr SizedBench kSizedBenches[] = {
    {"read_step", readStep}, {"plain_read", plainReadOf}, {"write_step", writeStep}, {"plain_write", plainWriteOf}};

struct CallBench {
    const char* name;
    void (*run)(benchmark::State&);
};
constexpr CallBench kCallBenches[] = {{"core/TextToNumber", textToNumber},     {"core/from_chars", fromChars},
                                      {"core/NumberToText", numberToText},     {"core/to_chars", toChars},
                                      {"core/LookupItemName", lookupItemName}, {"core/iconv_reused", iconvReused}};
constexpr CallBench kMillionBenches[] = {{"core/read_step/1000000rows", readMillionItems},
                                         {"core/memcpy/1000000rows", memcpyMillionItems}};

} // namespace

void RegisterCoreBenchmarks()
{
    for (std::size_t k = 0; k < kCoreSizes.size(); ++k) {
        // Disk work: wall-clock time, not CPU time.
        for (const SizedBench& bench : kSizedBenches) {
            const auto [name, fn] = bench;
            benchmark::RegisterBenchmark(CoreName(name, k).c_str(), fn, k)
                ->UseRealTime()
                ->Unit(benchmark::kMicrosecond)
                ->MinTime(0.3)
                ->Repetitions(kRepetitions)
                ->ReportAggregatesOnly(true);
        }
    }
    for (const CallBench& bench : kMillionBenches) {
        const auto [name, fn] = bench;
        benchmark::RegisterBenchmark(name, fn)
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond)
            ->MinTime(0.3)
            ->Repetitions(kRepetitions)
            ->ReportAggregatesOnly(true);
    }
    for (const CallBench& bench : kCallBenches) {
        const auto [name, fn] = bench;
        benchmark::RegisterBenchmark(name, fn)
            ->Unit(benchmark::kNanosecond)
            ->MinTime(0.2)
            ->Repetitions(kRepetitions)
            ->ReportAggregatesOnly(true);
    }
}

} // namespace karben::bench
