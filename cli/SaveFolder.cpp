/*
 * Turns the given game folder, or else the save's path cut to its parent, into the folder passed
 * to LoadItemCatalogue.
 */
#include "cli/SaveFolder.h"

#include "fileio/GamePath.h"

#include <filesystem>

namespace karben::cli {

Status LoadCatalogueFor(const LoadedSave& save, const std::optional<std::string>& gameFolder, ItemCatalogue& catalogue)
{
    const std::filesystem::path folder = PathFromUtf8(gameFolder ? AbsolutePath(*gameFolder) : save.path);
    return LoadItemCatalogue(catalogue, gameFolder ? folder : folder.parent_path());
}

} // namespace karben::cli
