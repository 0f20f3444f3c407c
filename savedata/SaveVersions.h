#pragma once

// The versions of a save as the window and the command line see them: kept
// before every write over the file, listed, and put back.

#include "fileio/FileWrite.h"
#include "fileio/Status.h"
#include "fileio/Versions.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace karben {

enum class VersionPolicy {
    Keep, // the file's content is kept before it is replaced; failing that, nothing is written
    Skip, // the player said to write without a version
};

// The slot menu's line for a save's bytes: "가람, 누리, 다온 · 소지금 1,500 ·
// 아이템 24개", or what they are when they are no save.
[[nodiscard]] std::string PreviewLine(std::span<const std::uint8_t> bytes);

// The hook of WriteRequest and ReplaceWholeFile that keeps the open file's
// whole content as a version of `gameName`.
[[nodiscard]] VersionHook VersionKeeper(std::string_view gameName);

// The versions of the save `gameName` names, newest first.
[[nodiscard]] std::vector<VersionRecord> VersionsOfSave(std::string_view gameName, Status& status);

struct RestoreStepResult {
    Status status;
    // Keeping the content replaced failed; nothing was written.
    bool versionFailed = false;
    std::string notice;
};

// Puts version `number` of `gameName` back as the whole file; the content it
// replaces is kept first (unless `policy` says not to). An unknown number
// is refused (BadInput) with nothing touched.
[[nodiscard]] RestoreStepResult RestoreVersionStep(std::string_view gameName, std::uint64_t number,
                                                   VersionPolicy policy = VersionPolicy::Keep);

} // namespace karben
