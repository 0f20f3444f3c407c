#pragma once

// The save as JSON, and the JSON Schema of that dump.

#include "catalogue/ItemCatalogue.h"
#include "cli/LoadedSave.h"
#include "cli/StrictJson.h"

namespace karben::cli {

inline constexpr char kFormatTag[] = "karben-save";
inline constexpr int kFormatVersion = 1;

struct DumpOptions {
    bool raw = false;                         // the uninterpreted bytes as hex too
    const ItemCatalogue* catalogue = nullptr; // item names; null without a table
};

[[nodiscard]] Json DumpSave(const LoadedSave& save, const DumpOptions& options);

// With a save, its arrays have the lengths of its lists.
[[nodiscard]] Json DumpSchema(const LoadedSave* save);

[[nodiscard]] std::string HexText(std::span<const std::uint8_t> bytes);

} // namespace karben::cli
