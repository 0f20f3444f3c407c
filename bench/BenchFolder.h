#pragma once

// The folder every measurement runs in: a game folder (item table and the
// window's four slots) plus the core's files, on the same disk as the build.

#include <array>
#include <cstddef>
#include <filesystem>
#include <string>

namespace karben::bench {

struct CoreSize {
    const char* label;
    std::size_t bytes;
};
inline constexpr std::array<CoreSize, 3> kCoreSizes = {{{"1KB", 1024}, {"1MB", 1 << 20}, {"64MB", 64 << 20}}};

// Slot k + 1 holds kWindowRows[k] item rows and five characters.
inline constexpr std::array<int, 4> kWindowRows = {1, 101, 1000, 10000};
inline constexpr int kMemorySlot = 2; // the 101 rows
static_assert(kWindowRows[kMemorySlot - 1] == 101);

// The file the read and write steps use, and one with the same bytes for the
// plain reads and writes, both relative to the folder.
[[nodiscard]] std::string CoreStepFile(std::size_t sizeIndex);
[[nodiscard]] std::string CorePlainFile(std::size_t sizeIndex);

// Fills the folder (made when missing) and makes it the current directory.
// Throws std::runtime_error on failure.
void PrepareBenchFolder(const std::filesystem::path& folder);

} // namespace karben::bench
