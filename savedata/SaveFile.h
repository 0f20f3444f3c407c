#pragma once

#include "fileio/OsFile.h"
#include "savedata/SaveGame.h"
#include "savedata/SaveVersions.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace karben {

// Far above any real save (a million items take 8 MB): a longer layout is
// not a save, and its model would not fit in memory. The one limit of both
// programs' reads.
inline constexpr std::uint64_t kMaxSaveSize = std::uint64_t{256} << 20;

struct ReadStepResult {
    Status status;
    // Said to the player before the load's own messages: a save that did not
    // finish was undone first.
    std::string notice;
    // The file read, for the save to write only into it.
    std::optional<os::FileId> file;
};

// The read step: replaces `saveGame` from the file and sets
// `previousItemCount` to the item count `saveGame` held before. A refused
// load leaves both exactly as they were. Never creates the file. The file is
// parsed as it is read, a chunk at a time. What a killed save left in it is
// put back first.
[[nodiscard]] ReadStepResult ReadSaveStep(std::string_view currentFile, SaveGame& saveGame,
                                          std::int32_t& previousItemCount);

struct WholeReadResult : ReadStepResult {
    std::vector<std::uint8_t> bytes;
    SaveGame game;
    std::size_t layoutSize = 0;
    bool tooLarge = false; // kMaxSaveSize bytes or more
};

// The read step for a caller that keeps the file's bytes (the command line's
// digest, the bytes after the layout): what a killed save left is put back
// first, as by ReadSaveStep, and said in `notice` even when the read then
// fails; a file of kMaxSaveSize bytes or more is not read (NotASave, its
// message "<shownName>: 파일이 너무 커서 …"). `shownName` names the file in
// the messages of the parse.
[[nodiscard]] WholeReadResult ReadWholeSave(std::string_view file, std::string_view shownName);

// What to do when another program saved a file of the same shape since the load.
enum class IfChangedOnDisk {
    Refuse,    // write nothing and say so (changedOnDisk)
    Overwrite, // the player said to write over it
};

struct WriteStepResult {
    Status status;
    // The file has the loaded shape but other bytes, and nothing was written.
    bool changedOnDisk = false;
    // Said to the player although the save went through.
    std::string notice;
    // The file written when it is not the one named: the VirtualStore copy the
    // game reads (see fileio/VirtualStore.h). Empty otherwise.
    std::string writtenTo;
    // The file written, on success.
    std::optional<os::FileId> file;
    // The file's content could not be kept as a version, and nothing was
    // written; VersionPolicy::Skip writes without one.
    bool versionFailed = false;
};

// The write step: writes the whole layout of `toWrite` from the file's first
// byte, in place, keeping any bytes after it. Every byte it is about to
// overwrite is first compared with `loaded`, the model as it was read: a file
// whose counts differ (another shape) is never written over; other bytes of
// the same shape are written over only with IfChangedOnDisk::Overwrite. A
// missing file is created holding exactly the layout. With `loadedFile`, a
// name that leads to another file now counts as other bytes, even when its
// bytes are the loaded ones. On Windows the game's VirtualStore copy, when
// there is one, is the file compared and written; a file Windows will not
// let this user write is saved as that copy. Before the file's bytes are
// replaced, its whole content is kept as a version, as `versions` says.
[[nodiscard]] WriteStepResult WriteSaveStep(std::string_view currentFile, const SaveGame& toWrite,
                                            const SaveGame& loaded, IfChangedOnDisk ifChanged = IfChangedOnDisk::Refuse,
                                            std::optional<os::FileId> loadedFile = std::nullopt,
                                            VersionPolicy versions = VersionPolicy::Keep);

// A model written back as it was loaded.
[[nodiscard]] WriteStepResult WriteSaveStep(std::string_view currentFile, const SaveGame& saveGame);

} // namespace karben
