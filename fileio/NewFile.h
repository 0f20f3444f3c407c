#pragma once

// A file the save creates: nothing can rely on a file that did not exist, so
// it is written whole under a temporary name in the same folder, flushed,
// and only then given its name. It holds the whole layout or is not there.

#include "fileio/Comparison.h"
#include "fileio/Status.h"

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace karben {

// `path` must not exist; if something takes the name meanwhile, it is kept
// and the save fails.
[[nodiscard]] Status WriteNewFile(std::string_view gameName, const std::filesystem::path& path, std::uint64_t size,
                                  const ByteMaker& bytes);

} // namespace karben
