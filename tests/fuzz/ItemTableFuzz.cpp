// Any bytes as "data\item.itm": the table holds the first 26,344 of them
// and zeros past a short file's end; every id 0 to 135 has a name in valid
// UTF-8, and no other id has one.

#include "FuzzSupport.h"

#include "catalogue/ItemCatalogue.h"
#include "support/TextFields.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace karben;
using fuzz::ExactCopy;
using fuzz::Fault;

void checkNames(const ItemCatalogue& table)
{
    for (std::size_t id = 0; id < kItemDefCount; ++id) {
        const std::optional<std::string> name = LookupItemName(table, static_cast<std::int64_t>(id));
        if (!name) {
            Fault("an id from 0 to 135 was refused");
        }
        if (!test::IsValidUtf8(*name)) {
            Fault("an item name is not valid UTF-8");
        }

        const auto field = std::span(table.Bytes).subspan(kLeadingBlockSize + id * kItemDefSize, kItemDefNameSize);
        const auto end = std::find(field.begin(), field.end(), std::uint8_t{0});
        const std::string bytes(field.begin(), end);
        if (name->find('\0') != std::string::npos) {
            Fault("an item name holds a zero");
        }
        // Each byte gives at most one character of up to three UTF-8 bytes.
        if (name->size() > 3 * bytes.size()) {
            Fault("an item name is longer than its bytes can give");
        }
        // ASCII is the same in the Korean code page and in UTF-8.
        const bool ascii =
            std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        if (ascii && *name != bytes) {
            Fault("an ASCII item name does not come out as it is stored");
        }
    }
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const ExactCopy copy(data, size);
    const ItemCatalogue table = ParseItemCatalogue(copy.bytes());

    const std::size_t kept = std::min(size, kItemCatalogueSize);
    if (!std::equal(table.Bytes.begin(), table.Bytes.begin() + static_cast<std::ptrdiff_t>(kept), data)) {
        Fault("the table does not hold the file's first bytes");
    }
    if (std::any_of(table.Bytes.begin() + static_cast<std::ptrdiff_t>(kept), table.Bytes.end(),
                    [](std::uint8_t b) { return b != 0; })) {
        Fault("the table is not zero past the end of a short file");
    }
    checkNames(table);
    checkOtherIdsRefused(table);

    // A short input repeated over the whole table, so that the names of the
    // last ids see fuzzed bytes too and not only zeros.
    if (size > 0 && size < kItemCatalogueSize) {
        std::vector<std::uint8_t> tiled(kItemCatalogueSize);
        for (std::size_t i = 0; i < tiled.size(); ++i) {
            tiled[i] = data[i % size];
        }
        checkNames(ParseItemCatalogue(tiled));
    }
    return 0;
}
