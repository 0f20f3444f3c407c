#pragma once

#include "fileio/Status.h"

#include <filesystem>

namespace karben::demo {

// Writes an invented game folder: "data\item.itm" with 136 Korean item names
// in CP949, and the slots Save.001, Save.002, Save.003 and Save.005 (4 and 6
// stay missing). Earlier demo files there are replaced.
//   Save.001  three characters, a few items
//   Save.002  five characters, enough items to scroll
//   Save.003  one character, no items
//   Save.005  seven characters and an item id outside the list
[[nodiscard]] Status WriteDemoGame(const std::filesystem::path& folder);

} // namespace karben::demo
