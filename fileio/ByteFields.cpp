#include "fileio/ByteFields.h"

#include <algorithm>

namespace karben {

void PutU64(std::vector<std::uint8_t>& out, std::uint64_t value)
{
    for (int k = 0; k < 8; ++k) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * k)));
    }
}

void PutText(std::vector<std::uint8_t>& out, std::string_view text, std::uint32_t maxBytes)
{
    const auto length = static_cast<std::uint32_t>(std::min<std::size_t>(text.size(), maxBytes));
    for (int k = 0; k < 4; ++k) {
        out.push_back(static_cast<std::uint8_t>(length >> (8 * k)));
    }
    out.insert(out.end(), text.begin(), text.begin() + length);
}

} // namespace karben
