#pragma once

#include "savedata/SaveGame.h"

#include <cstdint>
#include <string_view>

namespace karben {

// The read step: replaces `saveGame` from the file and sets
// `previousItemCount` to the item count `saveGame` held before. A refused
// load leaves both exactly as they were. Never creates the file.
[[nodiscard]] Status ReadSaveStep(std::string_view currentFile, SaveGame& saveGame, std::int32_t& previousItemCount);

// The write step: writes the whole layout of `saveGame` from the file's first
// byte, in place, keeping any bytes after it. A missing file is created with
// exactly the layout. Refuses to write over a file whose counts differ from
// `saveGame` (another program changed its shape since the load).
[[nodiscard]] Status WriteSaveStep(std::string_view currentFile, const SaveGame& saveGame);

} // namespace karben
