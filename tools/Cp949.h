#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace karben::demo {

// UTF-8 to the Korean code page 949; empty when a character has no code there.
[[nodiscard]] std::optional<std::string> EncodeCp949(std::string_view utf8);

} // namespace karben::demo
