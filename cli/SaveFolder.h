#pragma once

#include "catalogue/ItemCatalogue.h"
#include "cli/LoadedSave.h"

#include <optional>
#include <string>

namespace karben::cli {

// The item table of `gameFolder`, or of the save's own folder without one.
[[nodiscard]] Status LoadCatalogueFor(const LoadedSave& save, const std::optional<std::string>& gameFolder,
                                      ItemCatalogue& catalogue);

} // namespace karben::cli
