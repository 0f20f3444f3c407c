#pragma once

#include <string>
#include <utility>

namespace karben {

// Outcome of a step that touches a file: ok, or a message a player can act on.
struct [[nodiscard]] Status {
    bool ok = true;
    std::string message;

    static Status success() { return {}; }
    static Status failure(std::string text) { return {false, std::move(text)}; }
    explicit operator bool() const { return ok; }
};

} // namespace karben
