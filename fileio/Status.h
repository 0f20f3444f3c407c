#pragma once

#include <string>
#include <utility>

namespace karben {

// What kind of failure a Status reports, so that a caller can tell refused
// input from a file it cannot read or write.
enum class StatusKind {
    None,          // success
    BadInput,      // a value or an edit was refused; nothing was touched
    NotASave,      // the file was read but is not a save
    CannotRead,    // the file could not be opened or read
    CannotWrite,   // writing failed; the file holds what it held before
    ChangedOnDisk, // another program changed the file since it was read; nothing was written
};

// Outcome of a step that touches a file: ok, or a message a player can act on.
struct [[nodiscard]] Status {
    bool ok = true;
    std::string message;
    StatusKind kind = StatusKind::None;

    static Status success() { return {}; }
    // Without a kind, a failure is taken as one of reading; the read and write
    // steps give the kind of every failure they pass on.
    static Status failure(std::string text, StatusKind kind = StatusKind::CannotRead)
    {
        return {false, std::move(text), kind};
    }
    explicit operator bool() const { return ok; }
};

// `status` with its kind set, when it is a failure.
[[nodiscard]] inline Status WithKind(Status status, StatusKind kind)
{
    if (!status.ok) {
        status.kind = kind;
    }
    return status;
}

} // namespace karben
