#pragma once

// A file the save creates: nothing can rely on a file that did not exist, so
// it is written whole under a temporary name in the same folder, flushed,
// and only then given its name. It holds the whole layout or is not there.

#include "fileio/Comparison.h"
#include "fileio/OsFile.h"
#include "fileio/Status.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace karben {

// `path` must not exist; if something takes the name meanwhile, it is kept
// and the save fails. `notice` is set when the file was written but its
// folder's entry could not be flushed: the save is done, but a power cut may
// still lose the name.
[[nodiscard]] Status WriteNewFile(std::string_view gameName, const std::filesystem::path& path, std::uint64_t size,
                                  const ByteMaker& bytes, std::string& notice);

// A new, empty file named as WriteNewFile names its temporary files
// (".Save.001.1234-1.tmp" beside `path`): hidden on POSIX, and a leftover
// from a killed run never blocks the next one. 0 or an errno value.
[[nodiscard]] int CreateTemporaryBeside(const std::filesystem::path& path, os::File& file,
                                        std::filesystem::path& temporary);

// Removes the temporary files a killed save of `path` left beside it: only
// names of exactly the form WriteNewFile gives them (".Save.001.1234-1.tmp"),
// only regular files, and only when no process of that id is running.
void RemoveLeftoverTemporaries(const std::filesystem::path& path);

} // namespace karben
