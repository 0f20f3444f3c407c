#pragma once

#include <string>

namespace karben::cli {

// The help of one command, or of the program for an empty or unknown name.
[[nodiscard]] std::string HelpText(const std::string& command);

} // namespace karben::cli
