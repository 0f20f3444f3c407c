#pragma once

#include "savedata/SaveGame.h"
#include "savedata/SaveVersions.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace karben {

struct ReadStepResult : Status {
    // Said to the player before the load's own messages: a save that did not
    // finish was undone first.
    std::string notice;
};

// The read step: replaces `saveGame` from the file and sets
// `previousItemCount` to the item count `saveGame` held before. A refused
// load leaves both exactly as they were. Never creates the file. The file is
// parsed as it is read, a chunk at a time. What a killed save left in it is
// put back first.
[[nodiscard]] ReadStepResult ReadSaveStep(std::string_view currentFile, SaveGame& saveGame,
                                          std::int32_t& previousItemCount);

// What to do when another program saved a file of the same shape since the load.
enum class IfChangedOnDisk {
    Refuse,    // write nothing and say so (changedOnDisk)
    Overwrite, // the player said to write over it
};

struct WriteStepResult : Status {
    // The file has the loaded shape but other bytes, and nothing was written.
    bool changedOnDisk = false;
    // Said to the player although the save went through.
    std::string notice;
    // The file's content could not be kept as a version, and nothing was
    // written; VersionPolicy::Skip writes without one.
    bool versionFailed = false;
};

// The write step: writes the whole layout of `toWrite` from the file's first
// byte, in place, keeping any bytes after it. Every byte it is about to
// overwrite is first compared with `loaded`, the model as it was read: a file
// whose counts differ (another shape) is never written over; other bytes of
// the same shape are written over only with IfChangedOnDisk::Overwrite. A
// missing file is created holding exactly the layout. Before the file's
// bytes are replaced, its whole content is kept as a version, as `versions`
// says.
[[nodiscard]] WriteStepResult WriteSaveStep(std::string_view currentFile, const SaveGame& toWrite,
                                            const SaveGame& loaded, IfChangedOnDisk ifChanged = IfChangedOnDisk::Refuse,
                                            VersionPolicy versions = VersionPolicy::Keep);

// A model written back as it was loaded.
[[nodiscard]] WriteStepResult WriteSaveStep(std::string_view currentFile, const SaveGame& saveGame);

} // namespace karben
