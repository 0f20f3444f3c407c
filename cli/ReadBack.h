#pragma once

// The changed fields read back from a file just written, by a new open of
// its name: the last check of a write, after the write step has checked the
// whole file through its own descriptor.

#include "cli/Report.h"
#include "fileio/Status.h"
#include "savedata/SaveGame.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace karben::cli {

// The value of each of `changes` as `file` holds it now, in their order;
// nothing for a field the file is too short to hold. `layout` is a model of
// the file's shape. The file is read from its first byte up to the last of
// the fields, never parsed; a failed open or read is the failure.
[[nodiscard]] Status ReadBackValues(const std::string& file, const SaveGame& layout, const std::deque<Change>& changes,
                                    std::vector<std::optional<std::int32_t>>& values);

} // namespace karben::cli
