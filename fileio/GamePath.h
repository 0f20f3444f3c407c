#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace karben {

// The game names its files the Windows way ("data\item.itm"); a name is
// UTF-8, and may be a path of this system. On other systems
// each part is matched without regard to letter case, an exact match first.
// Returns the path to open, or nothing when some folder on the way is missing.
// The last part keeps its given spelling when no entry matches it, so a file
// can still be created there.
[[nodiscard]] std::optional<std::filesystem::path> ResolveGamePath(std::string_view gameName);

} // namespace karben
