#pragma once

// Test bodies run in a forked child: a save killed part-way, or a disk that
// fills, without touching the test program itself. POSIX only.

#include <cstdint>
#include <functional>
#include <string>

namespace karben::test {

struct ChildEnd {
    int signal = 0;     // what killed it, or 0
    int exitCode = 0;   // when it ended by itself
    std::string report; // what the body returned: empty when all its checks held
};

// The child ends with _exit, so nothing of the test program runs twice.
[[nodiscard]] ChildEnd RunInChild(const std::function<std::string()>& body);

// In a child with a user and mount namespace of its own (so any user may
// mount), on a fresh tmpfs of `bytes` that is the current directory; gone
// with the child, so no mount is left behind. The report starts with "skip:"
// and says why where the kernel allows neither.
[[nodiscard]] ChildEnd RunOnSmallDisk(std::uint64_t bytes, const std::function<std::string()>& body);

} // namespace karben::test
