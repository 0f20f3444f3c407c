#pragma once

// A save replaced as a whole, as a restore does: the content put back may
// have another shape than the file has now, so nothing is written in place.

#include "fileio/FileWrite.h"
#include "fileio/Status.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace karben {

struct ReplaceResult {
    Status status;
    // Stopped because keepVersion failed; nothing was written.
    bool versionFailed = false;
    // Said to the player although the file was replaced.
    std::string notice;
};

// Replaces the existing regular file `gameName` with `content`: a temporary
// file in the same folder, written and flushed, renamed over the save, the
// folder flushed. A kill leaves the old file or the new one under the name.
// `keepVersion`, when set, gets the open file first (as in WriteRequest); a
// failure there stops it before anything is made. A link is followed: the
// file it leads to is replaced, the link stays.
[[nodiscard]] ReplaceResult ReplaceWholeFile(std::string_view gameName, std::span<const std::uint8_t> content,
                                             const VersionHook& keepVersion);

} // namespace karben
