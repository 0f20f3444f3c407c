#pragma once

#include "savedata/SaveGame.h"
#include "support/SaveBytes.h"

#include <gtest/gtest.h>

namespace karben::test {

// Every field of `game` against the bytes of a save of `shape`, offset by
// offset; names the first field that differs.
[[nodiscard]] ::testing::AssertionResult ModelMatchesBytes(const SaveGame& game, std::span<const std::uint8_t> bytes,
                                                           const SaveShape& shape);

} // namespace karben::test
