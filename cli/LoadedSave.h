#pragma once

// A save as the command line holds it: the document read from the file, and
// the file's bytes when a command needs them. Every write starts from these.

#include "document/SaveDocument.h"
#include "fileio/Status.h"
#include "savedata/SaveGame.h"

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace karben::cli {

// The operand that names standard input (a save, a patch, an edited dump) or
// standard output (-o).
inline constexpr char kStandardStream[] = "-";

struct LoadedSave {
    LoadedSave() : game(document.game()) {}
    // `game` stays the model of this save's own document.
    LoadedSave(const LoadedSave& other)
        : name(other.name), path(other.path), document(other.document), game(document.game()), bytes(other.bytes),
          layoutSize(other.layoutSize), sha256(other.sha256)
    {}
    LoadedSave(LoadedSave&& other) noexcept
        : name(std::move(other.name)), path(std::move(other.path)), document(std::move(other.document)),
          game(document.game()), bytes(std::move(other.bytes)), layoutSize(other.layoutSize),
          sha256(std::move(other.sha256))
    {}
    LoadedSave& operator=(const LoadedSave& other) = delete;
    LoadedSave& operator=(LoadedSave&& other) = delete;
    ~LoadedSave() = default;

    std::string name; // as given on the command line
    std::string path; // absolute, opened as it is; empty for standard input
    // The open save, its file and that file's identity: an in-place write
    // goes through it, only into the file read.
    SaveDocument document;
    const SaveGame& game;            // the document's model
    std::vector<std::uint8_t> bytes; // empty when read without them
    std::size_t layoutSize = 0;
    mutable std::string sha256; // of `bytes`, worked out when first asked for
};

// An argument as a path the file layer opens as it is.
[[nodiscard]] std::string AbsolutePath(const std::string& argument);

// Kinds: CannotRead, NotASave. "-" reads standard input, `in`; without it
// "-" cannot be read. What a killed save left is dealt with first, and said
// on the stream NoticesTo() gave (a save found by its identity under another
// name, a journal kept aside).
[[nodiscard]] Status LoadSave(const std::string& argument, LoadedSave& save, std::istream* in = nullptr);

// The model alone, parsed as the file is read (the window's read step):
// `bytes` stays empty, for a command that needs neither the digest nor the
// bytes after the layout. "-" is read whole, as by LoadSave.
[[nodiscard]] Status LoadSaveModel(const std::string& argument, LoadedSave& save, std::istream* in = nullptr);

// The whole of `in`, at most `limit` bytes (one more tells that it is
// longer).
[[nodiscard]] Status ReadStream(std::istream* in, std::size_t limit, std::vector<std::uint8_t>& bytes);

// The digest of the file's bytes in lower-case hex, worked out once.
[[nodiscard]] const std::string& Sha256Of(const LoadedSave& save);

// Where LoadSave says what it did to a killed save's file; nowhere when null.
void NoticesTo(std::ostream* err);

} // namespace karben::cli
