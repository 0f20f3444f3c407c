#pragma once

#include <string_view>

namespace karben {

// True when the name resolves to an existing entry that is not a folder (on
// Windows: not hidden, not system either; read-only files count).
[[nodiscard]] bool FileExists(std::string_view gameName);

} // namespace karben
