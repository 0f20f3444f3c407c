#pragma once

// Things that can sit where a save should be, made the POSIX way: pipes,
// sockets and links to devices.

#include <filesystem>

namespace karben::test {

void MakePipe(const std::filesystem::path& file);
// A Unix socket bound to the name; the name stays after the socket closes.
void MakeSocket(const std::filesystem::path& file);
void MakeLink(const std::filesystem::path& file, const std::filesystem::path& target);

} // namespace karben::test
