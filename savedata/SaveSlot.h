#pragma once

#include <string>

namespace karben {

// The file of save slot `slot` as the game names it: "Save.001" for slot 1.
[[nodiscard]] std::string SlotFileName(int slot);

} // namespace karben
