#pragma once

// A look at a save before it is opened: what the slot menu tells about each
// file. Read with the same bounds-checked parser as a load, into a model of
// its own, and only up to a size limit, so that a glance never waits on a
// long read.

#include "savedata/SaveLayout.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace karben {

enum class PreviewKind {
    Missing,    // no file (FileExists says no, and no folder of the name)
    Contents,   // read: names, money and item count
    TooLarge,   // larger than the limit: only its size and time
    Unreadable, // `reason` says why
};

struct SavePreview {
    PreviewKind kind = PreviewKind::Missing;
    // Every character's name field, raw, in file order.
    std::vector<std::array<std::uint8_t, layout::kNameSize>> names;
    std::int32_t money = 0;
    std::int32_t itemCount = 0;          // as stored; 0 or less means none
    std::uint64_t size = 0;              // bytes, when the file could be opened
    std::optional<std::int64_t> written; // last write, seconds since 1970 UTC
    std::string reason;                  // Unreadable: a short sentence
};

// Never creates, changes or keeps open the file. A file larger than
// `sizeLimit` bytes is not read at all.
[[nodiscard]] SavePreview ReadSavePreview(std::string_view gameName, std::uint64_t sizeLimit);

} // namespace karben
