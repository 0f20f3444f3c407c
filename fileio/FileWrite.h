#pragma once

// Writing a save back: in place over the file it was loaded from, or as a
// new file when that one is gone.

#include "fileio/Comparison.h"
#include "fileio/OsFile.h"
#include "fileio/Status.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace karben {

// Keeps the whole content of the open `file` at `path` before it is written
// over (see Versions.h); a failure stops the write there.
using VersionHook = std::function<Status(os::File& file, const std::filesystem::path& path)>;

struct WriteRequest {
    WriteRequest() = default;
    WriteRequest(std::uint64_t size, ByteMaker bytes, LoadedBytes loaded, bool overwriteOtherBytes = false,
                 std::optional<os::FileId> loadedFile = std::nullopt)
        : size(size), bytes(std::move(bytes)), loaded(std::move(loaded)), overwriteOtherBytes(overwriteOtherBytes),
          loadedFile(std::move(loadedFile))
    {}

    std::uint64_t size = 0; // bytes to write from the file's first byte
    ByteMaker bytes;        // what to write
    // What the load read: compared with the file before anything is written,
    // and written back when a write fails part-way. Its size is `size`.
    LoadedBytes loaded;
    // Write over a file of the same shape that another program saved since.
    bool overwriteOtherBytes = false;
    // The file the load read: a name that leads to another file now is a
    // file changed on disk, whatever its bytes.
    std::optional<os::FileId> loadedFile = std::nullopt;
    // When set, called once with the open file when it is to be written over,
    // before the journal is committed and the file's first byte changes.
    VersionHook keepVersion;
};

// How the write was done.
enum class WrittenAs {
    InPlace, // over the existing file from its first byte
    NewFile, // the file was missing: made whole under another name, then renamed
};

struct WriteResult {
    Status status;
    WrittenAs writtenAs = WrittenAs::InPlace;
    // What the existing file held. The write goes ahead on AsLoaded, and on
    // OtherBytes when the request says so; never on OtherShape.
    OnDisk found = OnDisk::AsLoaded;
    // OtherShape only because the file ends before the layout (its counts so
    // far are the loaded ones); foundSize is then how long it is.
    bool cutShort = false;
    std::uint64_t foundSize = 0;
    // Said to the player even though the save went through.
    std::string notice;
    // The file written, on success.
    os::FileId file;
    // Stopped because keepVersion failed; nothing was written.
    bool versionFailed = false;
};

// Writes the bytes that differ from the file's, in place, without truncating
// it; the bytes after the layout stay. A folder, pipe, socket or device, or a
// read-only file, is refused; the space is reserved first; the old bytes of
// every range written go to a journal on disk before the first new byte (see
// Journal.h), so a kill or a power loss leaves the old file or the new one;
// a write that fails part-way puts the old bytes back; the file is flushed to
// disk, the name must still lead to it afterwards, the whole file must then
// hold what the save meant to leave (another program may have written in the
// meantime: ChangedOnDisk, and this save's bytes are put back), and every
// failure is reported. Success means the file holds the new bytes; a check
// after them that could not be made is said in the notice. A missing file is created under a temporary name in the same
// folder and renamed into place once it is whole. The editor's own temporary
// files left by a killed save are removed first.
[[nodiscard]] WriteResult RewriteOrCreateFile(std::string_view gameName, const WriteRequest& request);

// Before a save is read: what a killed save of it left is dealt with. Its
// journal puts the old bytes back (`notice` then says so) and its temporary
// files are removed. A failure means the file may hold part of a save and
// must not be loaded.
[[nodiscard]] Status RecoverBeforeLoad(std::string_view gameName, std::string& notice);

} // namespace karben
