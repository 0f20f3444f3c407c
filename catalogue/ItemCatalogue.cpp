#include "catalogue/ItemCatalogue.h"

#include "fileio/FileRead.h"
#include "textconv/AnsiText.h"

#include <algorithm>

namespace karben {

ItemCatalogue ParseItemCatalogue(std::span<const std::uint8_t> bytes)
{
    ItemCatalogue catalogue;
    // A shorter table keeps zeros past its end; a longer one is cut.
    std::size_t n = std::min(bytes.size(), catalogue.Bytes.size());
    std::copy_n(bytes.begin(), n, catalogue.Bytes.begin());
    return catalogue;
}

Status LoadItemCatalogue(ItemCatalogue& catalogue)
{
    ReadResult read = ReadFilePrefix(kItemTableName, kItemCatalogueSize);
    if (!read.status) {
        return read.status;
    }
    catalogue = ParseItemCatalogue(read.bytes);
    return Status::success();
}

std::optional<std::string> LookupItemName(const ItemCatalogue& catalogue, std::int64_t id)
{
    if (id < 0 || id >= static_cast<std::int64_t>(kItemDefCount)) {
        return std::nullopt;
    }
    std::size_t offset = kLeadingBlockSize + static_cast<std::size_t>(id) * kItemDefSize;
    return AnsiFieldToText(std::span(catalogue.Bytes).subspan(offset, kItemDefNameSize));
}

} // namespace karben
