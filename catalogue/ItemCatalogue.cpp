#include "catalogue/ItemCatalogue.h"

#include "fileio/FileRead.h"
#include "fileio/GamePath.h"
#include "fileio/VirtualStore.h"
#include "textconv/AnsiText.h"

#include <algorithm>

namespace karben {

namespace fs = std::filesystem;

ItemCatalogue ParseItemCatalogue(std::span<const std::uint8_t> bytes)
{
    ItemCatalogue catalogue;
    // A shorter table keeps zeros past its end; a longer one is cut.
    std::size_t n = std::min(bytes.size(), catalogue.Bytes.size());
    std::copy_n(bytes.begin(), n, catalogue.Bytes.begin());
    return catalogue;
}

namespace {

Status loadTable(ItemCatalogue& catalogue, const std::string& gameName)
{
    // Under Program Files the game reads its VirtualStore copy first.
    ReadResult read = ReadFilePrefix(GameFileInUse(gameName), kItemCatalogueSize);
    if (!read.status) {
        return read.status;
    }
    catalogue = ParseItemCatalogue(read.bytes);
    return Status::success();
}

} // namespace

Status LoadItemCatalogue(ItemCatalogue& catalogue)
{
    return loadTable(catalogue, kItemTableName);
}

Status LoadItemCatalogue(ItemCatalogue& catalogue, const std::filesystem::path& gameFolder)
{
    // The folder is a path of this system; only the table's own name is the
    // game's ("data\item.itm"), matched as game names are. The path found is
    // absolute, so it is opened as it is.
    std::error_code error;
    const fs::path folder = fs::absolute(gameFolder.empty() ? fs::path(".") : gameFolder, error);
    const std::optional<fs::path> table = ResolveGamePathIn(folder, kItemTableName);
    return loadTable(catalogue, PathToUtf8(table ? *table : folder / "data" / "item.itm"));
}

std::optional<std::string> LookupItemName(const ItemCatalogue& catalogue, std::int64_t id)
{
    if (id < 0 || id > kHighestItemId) {
        return std::nullopt;
    }
    std::size_t offset = kLeadingBlockSize + static_cast<std::size_t>(id) * kItemDefSize;
    return AnsiFieldToText(std::span(catalogue.Bytes).subspan(offset, kItemDefNameSize));
}

} // namespace karben
