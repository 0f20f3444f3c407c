#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace karben {

// The game names its files the Windows way ("data\item.itm"); a name is
// UTF-8, and may be a path of this system. On other systems
// each part is matched without regard to letter case, an exact match first.
// Returns the path to open, or nothing when some folder on the way is missing.
// The last part keeps its given spelling when no entry matches it, so a file
// can still be created there. An absolute path of this system ("/home/x\\y")
// is a plain path, opened as it is.
[[nodiscard]] std::optional<std::filesystem::path> ResolveGamePath(std::string_view gameName);
// The same inside `folder`, a path of this system taken as it is.
[[nodiscard]] std::optional<std::filesystem::path> ResolveGamePathIn(const std::filesystem::path& folder,
                                                                     std::string_view gameName);

// Names are UTF-8 text; on Windows a path's narrow form is not, so names go
// through these both ways. Elsewhere the bytes pass as they are.
[[nodiscard]] std::filesystem::path PathFromUtf8(std::string_view name);
[[nodiscard]] std::string PathToUtf8(const std::filesystem::path& path);

} // namespace karben
