#include "cli/SaveFolder.h"

#include <filesystem>

namespace karben::cli {

Status LoadCatalogueFor(const LoadedSave& save, const std::optional<std::string>& gameFolder, ItemCatalogue& catalogue)
{
    const std::filesystem::path folder =
        gameFolder ? std::filesystem::path(AbsolutePath(*gameFolder)) : std::filesystem::path(save.path).parent_path();
    return LoadItemCatalogue(catalogue, folder);
}

} // namespace karben::cli
