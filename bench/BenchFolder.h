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
inline constexpr std::array<int, 5> kWindowRows = {1, 101, 10000, 100000, 1000000};
// Indices into kWindowRows.
inline constexpr std::size_t kOneRow = 0;
inline constexpr std::size_t kHundredRows = 1;
inline constexpr std::size_t kTenThousandRows = 2;
inline constexpr std::size_t kHundredThousandRows = 3;
inline constexpr std::size_t kMillionRows = 4;
static_assert(kWindowRows[kOneRow] == 1 && kWindowRows[kHundredRows] == 101 && kWindowRows[kTenThousandRows] == 10000 &&
              kWindowRows[kHundredThousandRows] == 100000 && kWindowRows[kMillionRows] == 1000000);

// The file the read and write steps use, and one with the same bytes for the
// plain reads and writes, both relative to the folder.
[[nodiscard]] std::string CoreStepFile(std::size_t sizeIndex);
[[nodiscard]] std::string CorePlainFile(std::size_t sizeIndex);

// Fills the folder (made when missing) and makes it the current directory.
// Throws std::runtime_error on failure.
void PrepareBenchFolder(const std::filesystem::path& folder);

} // namespace karben::bench
