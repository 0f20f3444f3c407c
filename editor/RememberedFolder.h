#pragma once

// The game folder of the last successful start, kept in the user's settings
// (an INI file on every system: the config folder on Linux, %APPDATA% on
// Windows). A missing, unreadable, damaged or unwritable settings file only
// means nothing is remembered.

#include <QString>

namespace karben {

// The remembered folder, or an empty string.
[[nodiscard]] QString rememberedGameFolder();

// Remembers `folder` (an absolute path); a failed write is ignored.
void rememberGameFolder(const QString& folder);

} // namespace karben
