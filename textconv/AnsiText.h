#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace karben {

// Bytes up to the first zero, converted from the ANSI code page (the system's
// on Windows, Korean CP949 elsewhere) to UTF-8. Invalid bytes become U+FFFD.
[[nodiscard]] std::string AnsiFieldToText(std::span<const std::uint8_t> field);

} // namespace karben
