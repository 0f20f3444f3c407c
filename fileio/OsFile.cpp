/*
 * Holds the part of File that does not depend on the system: ownership of one descriptor, and
 * loops that turn partial transfers into whole ones. Opening closes whatever the object held, then
 * OpenWith stores the new descriptor in m_fd, where -1 means nothing is open. Failures come back
 * as errno values.
 */
#include "fileio/OsFile.h"

#include "fileio/OsPlatform.h"
#include "fileio/OsSeam.h"

#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <utility>

// What both systems share; the calls themselves are in OsFilePosix.cpp and
// OsFileWindows.cpp.

namespace karben::os {

namespace fs = std::filesystem;

using platform::LastError;
using platform::OpenWith;
using platform::ReadSome;
using platform::WriteSome;

bool IsDanglingLink(const fs::path& path)
{
    std::error_code ec;
    // symlink_status looks at the link itself, status at its target, so both answers are needed.
    return fs::is_symlink(fs::symlink_status(path, ec)) && !fs::exists(fs::status(path, ec));
}

File::~File()
{
    (void)close();
}

File::File(File&& other) noexcept : m_fd(std::exchange(other.m_fd, -1))
{}

File& File::operator=(File&& other) noexcept
{
    // Moving onto itself would otherwise close the descriptor it is meant to keep.
    if (this != &other) {
        (void)close();
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

int File::openForReading(const fs::path& path)
{
    (void)close();
    return OpenWith(path, O_RDONLY, m_fd);
}

int File::openForRewrite(const fs::path& path)
{
    (void)close();
    return OpenWith(path, O_RDWR, m_fd);
}

int File::createNew(const fs::path& path)
{
    (void)close();
    return OpenWith(path, O_RDWR | O_CREAT | O_EXCL, m_fd);
}

int File::read(std::span<std::uint8_t> out, std::size_t& got)
{
    got = 0;
    while (got < out.size()) {
        // Cleared so that an EINTR left by an earlier call cannot cause a retry.
        errno = 0;
        const long long n = ReadSome(m_fd, out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return LastError();
        }
        if (n == 0) {
            // End of file is no error: the caller sees it as `got` below out.size().
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    return 0;
}

int File::write(std::span<const std::uint8_t> bytes, std::size_t& done)
{
    done = 0;
    while (done < bytes.size()) {
        errno = 0;
        const long long n = WriteSome(m_fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return LastError();
        }
        if (n == 0) {
            // No progress and no error would loop forever, so it counts as a full disk.
            return ENOSPC;
        }
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

int File::close()
{
    if (m_fd < 0) {
        return 0;
    }
    // m_fd is given up before the result is known, so a failed close is never repeated on a number
    // that may since belong to another file.
    const int result = sys::close(std::exchange(m_fd, -1));
    return result == 0 ? 0 : LastError();
}

InjectedErrors& TestErrors()
{
    static InjectedErrors errors;
    return errors;
}

} // namespace karben::os
