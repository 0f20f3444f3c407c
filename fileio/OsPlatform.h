#pragma once

// What OsFile.cpp asks of the system it runs on: OsFilePosix.cpp and
// OsFileWindows.cpp each define these for their own.

#include <cerrno>
#include <cstddef>
#include <filesystem>

namespace karben::os::platform {

// errno, or EIO where a failing call left none.
[[nodiscard]] inline int LastError()
{
    return errno != 0 ? errno : EIO;
}

// Opens with the C library's O_ flags (a new file for everyone to read and
// write, as the umask allows); 0 or the errno.
[[nodiscard]] int OpenWith(const std::filesystem::path& path, int flags, int& fd);

// One read or write call: the count done, or -1 with errno set.
[[nodiscard]] long long ReadSome(int fd, void* buffer, std::size_t n);
[[nodiscard]] long long WriteSome(int fd, const void* buffer, std::size_t n);

} // namespace karben::os::platform
