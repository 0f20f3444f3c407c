#pragma once

// JSON Pointers (RFC 6901) as the commands take them, with a message that
// says what is wrong with one that is not.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace karben::cli {

struct PointerRead {
    std::vector<std::string> tokens; // unescaped
    std::string error;               // empty when the pointer is well formed
};

[[nodiscard]] PointerRead ReadPointer(std::string_view pointer);

// An array index as a pointer spells it: "0", or digits without a leading
// zero; nothing for "-", "01" or anything else.
[[nodiscard]] std::optional<std::size_t> ArrayIndex(std::string_view token);

// The text of a value for a message: compact JSON, cut when long.
[[nodiscard]] std::string ShortJson(const std::string& compactJson);

} // namespace karben::cli
