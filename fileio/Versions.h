#pragma once

// The versions of a save: before a save's bytes are replaced, the whole file
// as it is on disk then is kept in the user's own data folder (never in the
// game folder), so that any of them can be put back later. One file per
// version, holding its record and the content; it is written under a
// temporary name, flushed and renamed, so a kill leaves no version or a whole
// one.

#include "fileio/OsFile.h"
#include "fileio/Status.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace karben {

// The newest this many versions of each save are kept.
inline constexpr std::size_t kVersionsPerSave = 30;
// All versions of all saves together stay under this; a content larger than
// it cannot be kept at all.
inline constexpr std::uint64_t kVersionsTotalBytes = std::uint64_t{256} << 20;

// $XDG_DATA_HOME/karben/versions or ~/.local/share/karben/versions;
// %LOCALAPPDATA%\karben\versions on Windows. Empty when the system names no home.
[[nodiscard]] std::filesystem::path VersionsFolder();

struct VersionRecord {
    std::uint64_t number = 0; // 1 for the first version of a save, counting up; never reused
    std::int64_t keptAt = 0;  // milliseconds since 1970 UTC
    std::uint64_t size = 0;   // bytes of the content
    std::array<std::uint8_t, 32> sha256{};
    std::string savePath;       // the save's absolute path, UTF-8
    std::string preview;        // the slot menu's line for the content
    std::filesystem::path file; // where the version is kept
};

[[nodiscard]] std::string Sha256Text(const std::array<std::uint8_t, 32>& digest);

// The versions of the save at `savePath`, newest first. A damaged version is
// left out. A failure only when the folder cannot be read.
[[nodiscard]] std::vector<VersionRecord> ListVersions(const std::filesystem::path& savePath, Status& status);

// Keeps `content` (the whole file at `savePath` now) as its newest version,
// unless the newest kept one holds the same bytes; `kept` says which. On
// disk, with its folder entry, before it returns. Then the oldest versions
// beyond the limits are removed. A failure names the folder and the reason
// (a content too large to keep too), and nothing is kept.
[[nodiscard]] Status KeepVersion(std::string_view gameName, const std::filesystem::path& savePath,
                                 std::span<const std::uint8_t> content, std::string_view preview, bool& kept);

// The same for the whole content of the open `file` (the save at
// `savePath`, `size` bytes), read from its first byte a chunk at a time: a
// large save is never held whole in memory for its version.
[[nodiscard]] Status KeepVersionOfFile(std::string_view gameName, const std::filesystem::path& savePath, os::File& file,
                                       std::uint64_t size, std::string_view preview, bool& kept);

// The content of `version` of the save `gameName`, checked against its size
// and SHA-256.
[[nodiscard]] Status ReadVersionContent(std::string_view gameName, const VersionRecord& version,
                                        std::vector<std::uint8_t>& content);

// A file's whole content in memory that is not zeroed first: the read fills
// every byte, and a save of 64 MB is not written twice over.
struct WholeContent {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t size = 0;
    [[nodiscard]] std::span<std::uint8_t> span() const { return {bytes.get(), size}; }
};

// The whole content of the open `file`, `size` bytes from its first byte,
// for a version; refused when it is larger than a version can be.
[[nodiscard]] Status ReadWholeForVersion(std::string_view gameName, os::File& file, std::uint64_t size,
                                         WholeContent& content);

} // namespace karben
