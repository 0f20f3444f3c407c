#pragma once

// A save as the command line holds it: the file's bytes and the model read
// from them. Every write starts from these.

#include "fileio/OsFile.h"
#include "fileio/Status.h"
#include "savedata/SaveGame.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace karben::cli {

struct LoadedSave {
    std::string name; // as given on the command line
    std::string path; // absolute, opened as it is
    std::vector<std::uint8_t> bytes;
    SaveGame game;
    std::size_t layoutSize = 0;
    // The file read, taken before its first byte: an in-place write goes
    // only into this file.
    std::optional<os::FileId> file;
};

// An argument as a path the file layer opens as it is.
[[nodiscard]] std::string AbsolutePath(const std::string& argument);

// Kinds: CannotRead, NotASave. What a killed save left is dealt with first,
// and said on the stream NoticesTo() gave (a save found by its identity
// under another name, a journal kept aside).
[[nodiscard]] Status LoadSave(const std::string& argument, LoadedSave& save);

// Where LoadSave says what it did to a killed save's file; nowhere when null.
void NoticesTo(std::ostream* err);

} // namespace karben::cli
