#pragma once

// The little-endian fields the journal and the kept versions write: a
// 64-bit number, and a text after its 32-bit length.

#include <cstdint>
#include <string_view>
#include <vector>

namespace karben {

void PutU64(std::vector<std::uint8_t>& out, std::uint64_t value);
// The text cut to `maxBytes`, after its length.
void PutText(std::vector<std::uint8_t>& out, std::string_view text, std::uint32_t maxBytes);

} // namespace karben
