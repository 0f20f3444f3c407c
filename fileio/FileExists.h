#pragma once

#include "fileio/Status.h"

#include <string_view>

namespace karben {

// True when the name resolves to an existing entry that is not a folder (on
// Windows: not hidden, not system either; read-only files count).
[[nodiscard]] bool FileExists(std::string_view gameName);

// Why FileExists says no where something else holds the name (a folder, a
// link whose target is gone): the file layer's message, naming the file.
// Success where nothing holds it (on Windows: or only a hidden or system
// file), so the file is simply missing.
[[nodiscard]] Status WhyNotAFile(std::string_view gameName);

} // namespace karben
