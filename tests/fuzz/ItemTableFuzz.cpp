// Any bytes as "data\item.itm": the table holds the first 26,344 of them
// and zeros past a short file's end; every id 0 to 135 has a name in valid
// UTF-8, and no other id has one.
//
// Measured with perf: byte-by-byte loops over the whole table, each
// comparison traced for coverage, took half the time, and converting all
// 136 names of every input (272 with the tiled copy) most of the rest: about
// 500 inputs a second. The table is compared with memcmp and a few names are
// converted, chosen below.

#include "FuzzSupport.h"

#include "catalogue/ItemCatalogue.h"
#include "support/TextFields.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <string>

namespace {

using namespace karben;
using fuzz::ExactCopy;
using fuzz::Fault;

constexpr std::array<std::uint8_t, kItemCatalogueSize> kZeros{};

void checkName(const ItemCatalogue& table, std::size_t id)
{
    const std::optional<std::string> name = LookupItemName(table, static_cast<std::int64_t>(id));
    if (!name) {
        Fault("an id from 0 to 135 was refused");
    }
    if (!test::IsValidUtf8(*name)) {
        Fault("an item name is not valid UTF-8");
    }
    const std::uint8_t* field = table.Bytes.data() + kLeadingBlockSize + id * kItemDefSize;
    const std::size_t length = std::find(field, field + kItemDefNameSize, std::uint8_t{0}) - field;
    if (name->find('\0') != std::string::npos) {
        Fault("an item name holds a zero");
    }
    // Each byte gives at most one character of up to three UTF-8 bytes.
    if (name->size() > 3 * length) {
        Fault("an item name is longer than its bytes can give");
    }
    // ASCII is the same in the Korean code page and in UTF-8.
    const bool ascii = std::all_of(field, field + length, [](std::uint8_t b) { return b < 0x80; });
    if (ascii && (name->size() != length || std::memcmp(name->data(), field, length) != 0)) {
        Fault("an ASCII item name does not come out as it is stored");
    }
}

// The first names the input reaches, the one its end cuts, the first past
// it (all zeros, like every later one) and the last. Every name is the same
// 40-byte field to the conversion, so a few of them get the search as far
// as all 136, at a tenth of the cost.
void checkNamesReached(const ItemCatalogue& table, std::size_t inputSize)
{
    constexpr std::size_t kFirstNames = 2;
    const std::size_t reached =
        inputSize <= kLeadingBlockSize ? 0 : (inputSize - kLeadingBlockSize + kItemDefSize - 1) / kItemDefSize;
    for (std::size_t id = 0; id < std::min(reached, kFirstNames); ++id) {
        checkName(table, id);
    }
    for (const std::size_t id : {reached - 1, reached}) {
        if (id >= kFirstNames && id < kItemDefCount) {
            checkName(table, id);
        }
    }
    if (reached < kFirstNames) {
        checkName(table, reached);
    }
    checkName(table, kItemDefCount - 1);
}

void checkOtherIdsRefused(const ItemCatalogue& table)
{
    // 2^32 and 2^32 + 5 catch an id cut to 32 bits on the way.
    constexpr std::array<std::int64_t, 9> outside = {
        -1,
        static_cast<std::int64_t>(kItemDefCount),
        static_cast<std::int64_t>(kItemDefCount) + 1,
        std::numeric_limits<std::int32_t>::max(),
        std::numeric_limits<std::int32_t>::min(),
        std::int64_t{1} << 32,
        (std::int64_t{1} << 32) + 5,
        std::numeric_limits<std::int64_t>::max(),
        std::numeric_limits<std::int64_t>::min(),
    };
    for (const std::int64_t id : outside) {
        if (LookupItemName(table, id)) {
            Fault("an id outside 0 to 135 has a name");
        }
    }
}

// A short input repeated over the whole table, so that the last names see
// fuzzed bytes too and not only zeros.
void checkLastNamesOfTiled(const std::uint8_t* data, std::size_t size)
{
    std::array<std::uint8_t, kItemCatalogueSize> tiled;
    std::size_t filled = std::min(size, tiled.size());
    std::memcpy(tiled.data(), data, filled);
    while (filled < tiled.size()) {
        const std::size_t n = std::min(filled, tiled.size() - filled);
        std::memcpy(tiled.data() + filled, tiled.data(), n);
        filled += n;
    }
    checkName(ParseItemCatalogue(tiled), kItemDefCount - 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const ExactCopy copy(data, size);
    const ItemCatalogue table = ParseItemCatalogue(copy.bytes());

    const std::size_t kept = std::min(size, kItemCatalogueSize);
    if (kept > 0 && std::memcmp(table.Bytes.data(), data, kept) != 0) {
        Fault("the table does not hold the file's first bytes");
    }
    if (std::memcmp(table.Bytes.data() + kept, kZeros.data(), kItemCatalogueSize - kept) != 0) {
        Fault("the table is not zero past the end of a short file");
    }
    checkNamesReached(table, size);
    checkOtherIdsRefused(table);
    if (size > 0 && size < kItemCatalogueSize) {
        checkLastNamesOfTiled(data, size);
    }
    return 0;
}
