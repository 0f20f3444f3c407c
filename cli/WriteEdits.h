#pragma once

// Edits made through the save's own rules and written through its write
// step: the changed-on-disk check, the rollback of a failed write and the
// read-back all hold as for the window.

#include "cli/Commands.h"
#include "cli/LoadedSave.h"
#include "cli/Report.h"
#include "savedata/SaveEdit.h"

#include <functional>
#include <string>
#include <vector>

namespace karben::cli {

enum class WriteMode {
    DryRun,  // check and say what would change
    InPlace, // over the file it was read from
    NewFile, // a new file that must not exist yet, the read bytes with the edits
};

// The edits checked against `save`: a refusal (kRefused), or the changes
// they make. `edited` then holds the model to write.
[[nodiscard]] FileResult CheckEdits(const LoadedSave& save, const std::vector<FieldEdit>& edits, SaveGame& edited);

// The changes `edited` holds against the save as read, in the fields named
// (each once).
[[nodiscard]] FileResult ChangesOf(const LoadedSave& save, const std::vector<std::string>& pointers,
                                   const SaveGame& edited);
// The same for every field, in the order of the file: a model of the same
// shape compared field by field, no pointer looked up.
[[nodiscard]] FileResult ChangesOf(const LoadedSave& save, const SaveGame& edited);

// Writes `edited` as `mode` says, then reads the changed fields back from
// the file and checks that every change is there. In place the write goes
// through the save's document, `edited` then taken by it; `newFile` is the
// target of WriteMode::NewFile; `io.beforeWrite`, when set, runs just before
// the write; the file written over is kept as a version first as
// `io.versions` says.
[[nodiscard]] FileResult WriteEdited(LoadedSave& save, SaveGame& edited, FileResult checked, WriteMode mode,
                                     const Io& io, const std::string& newFile = {});

// The message of a version that could not be kept, with the way round it.
[[nodiscard]] std::string WithoutVersionHint(const std::string& message);

} // namespace karben::cli
