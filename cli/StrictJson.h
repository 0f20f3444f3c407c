#pragma once

// JSON read strictly: a duplicate key is refused (parsers keep the first or
// the last without a word), and every error names file:line:column.

#include "fileio/Status.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace karben::cli {

using Json = nlohmann::ordered_json;

struct JsonRead {
    Status status; // BadInput for text that is not strict JSON, CannotRead for the file
    Json value;
};

// `shownName` goes into the messages.
[[nodiscard]] JsonRead ParseStrictJson(std::string_view text, const std::string& shownName);
[[nodiscard]] JsonRead ReadStrictJson(const std::string& path, const std::string& shownName);

// The value of a JSON integer; nothing for a float (1.0, 1e3), a string or
// anything else. An integer beyond 64 bits is given as the largest one.
[[nodiscard]] std::optional<std::int64_t> StrictInteger(const Json& value);

// The member a JSON Pointer names; nothing for a pointer that is not one or
// names nothing.
[[nodiscard]] std::optional<Json> MemberAt(const Json& document, const std::string& pointer);

} // namespace karben::cli
