#ifndef _WIN32

// The POSIX system calls under OsFile, each through the seam of OsSeam.h.

#include "fileio/OsFile.h"
#include "fileio/OsPlatform.h"
#include "fileio/OsSeam.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace karben::os {

namespace fs = std::filesystem;

using platform::LastError;

namespace {

using StatBuffer = struct stat;

FileKind kindOf(const StatBuffer& st)
{
    if (S_ISREG(st.st_mode)) {
        return FileKind::Regular;
    }
    if (S_ISDIR(st.st_mode)) {
        return FileKind::Folder;
    }
    if (S_ISFIFO(st.st_mode)) {
        return FileKind::Pipe;
    }
    if (S_ISSOCK(st.st_mode)) {
        return FileKind::Socket;
    }
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) {
        return FileKind::Device;
    }
    return FileKind::Other;
}

// The open itself must not wait: a named pipe would wait for a writer
// forever, and a terminal must not become ours. Blocking again afterwards.
int openWith(const fs::path& path, int flags, int& fd, mode_t mode)
{
    fd = sys::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, mode);
    if (fd < 0) {
        return LastError();
    }
    if (const int status = sys::fcntl(fd, F_GETFL); status != -1) {
        (void)sys::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    }
    return 0;
}

FileInfo infoOf(const StatBuffer& st)
{
    FileInfo info;
    info.kind = kindOf(st);
    info.size = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    info.blockSize = st.st_blksize > 0 ? static_cast<std::uint64_t>(st.st_blksize) : 4096;
    // Without any write permission a file is read-only for this editor too,
    // even for an administrator, as the read-only attribute is on Windows.
    info.readOnly = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    return info;
}

// The birth time where statx gives one; `birth` stays 0 elsewhere. A statx that fails
// for another reason fails the look: a birth time of 0 would not match the
// file's own.
int birthOf(int folderFd, const char* path, int flags, std::uint64_t& birth)
{
#ifdef STATX_BTIME
    struct statx st {};
    if (sys::statx(folderFd, path, flags, STATX_BTIME, &st) != 0) {
        // No statx in this kernel, or a sandbox that forbids it.
        return errno == ENOSYS || errno == EPERM ? 0 : LastError();
    }
    if ((st.stx_mask & STATX_BTIME) != 0) {
        birth = static_cast<std::uint64_t>(st.stx_btime.tv_sec) * 1'000'000'000u + st.stx_btime.tv_nsec;
    }
#else
    (void)folderFd;
    (void)path;
    (void)flags;
#endif
    return 0;
}

FileId idOf(const StatBuffer& st, std::uint64_t birth)
{
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino), birth};
}

} // namespace

int platform::OpenWith(const fs::path& path, int flags, int& fd)
{
    return openWith(path, flags, fd, 0666);
}

long long platform::ReadSome(int fd, void* buffer, std::size_t n)
{
    return sys::read(fd, buffer, n);
}

long long platform::WriteSome(int fd, const void* buffer, std::size_t n)
{
    return sys::write(fd, buffer, n);
}

int StatPath(const fs::path& path, FileInfo& info)
{
    StatBuffer st{};
    if (sys::stat(path.c_str(), &st) != 0) {
        return LastError();
    }
    info = infoOf(st);
    return 0;
}

int IdentityOfPath(const fs::path& path, FileId& id)
{
    StatBuffer st{};
    std::uint64_t birth = 0;
    if (sys::stat(path.c_str(), &st) != 0) {
        return LastError();
    }
    if (const int error = birthOf(AT_FDCWD, path.c_str(), 0, birth); error != 0) {
        return error;
    }
    id = idOf(st, birth);
    return 0;
}

int File::createOwnerOnly(const fs::path& path)
{
    (void)close();
    // Whatever the folder's mode or the umask allow others.
    return openWith(path, O_RDWR | O_CREAT | O_EXCL, m_fd, 0600);
}

int File::info(FileInfo& out) const
{
    StatBuffer st{};
    if (sys::fstat(m_fd, &st) != 0) {
        return LastError();
    }
    out = infoOf(st);
    return 0;
}

int File::identity(FileId& out) const
{
    StatBuffer st{};
    std::uint64_t birth = 0;
    if (sys::fstat(m_fd, &st) != 0) {
        return LastError();
    }
    if (const int error = birthOf(m_fd, "", AT_EMPTY_PATH, birth); error != 0) {
        return error;
    }
    out = idOf(st, birth);
    return 0;
}

int File::seekTo(std::uint64_t offset)
{
    const bool moved = sys::lseek(m_fd, static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset);
    return moved ? 0 : LastError();
}

int File::flushToDisk()
{
    return sys::fsync(m_fd) == 0 ? 0 : LastError();
}

int File::tryLock()
{
    if (sys::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
        return 0;
    }
    return errno == EWOULDBLOCK ? EAGAIN : LastError();
}

#if defined(__linux__)

std::vector<ByteRange> File::holesBefore(std::uint64_t end) const
{
    std::vector<ByteRange> holes;
    const auto limit = static_cast<off_t>(end);
    off_t at = 0;
    while (at < limit) {
        // Past the last data SEEK_HOLE gives the end of the file; EINVAL
        // where the file system cannot tell: no holes either way.
        const off_t hole = sys::lseek(m_fd, at, SEEK_HOLE);
        if (hole < 0 || hole >= limit) {
            break;
        }
        const off_t data = sys::lseek(m_fd, hole, SEEK_DATA);
        const off_t holeEnd = data < 0 ? limit : std::min(data, limit);
        holes.push_back({static_cast<std::uint64_t>(hole), static_cast<std::uint64_t>(holeEnd - hole)});
        at = holeEnd;
    }
    return holes;
}

int File::reserve(const ByteRange& range)
{
    const int result = sys::fallocate(m_fd, 0, static_cast<off_t>(range.offset), static_cast<off_t>(range.length)) == 0
        ? 0
        : LastError();
    return result == EOPNOTSUPP ? ENOTSUP : result;
}

int File::punchHole(const ByteRange& range)
{
    const int result = sys::fallocate(m_fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE,
                                      static_cast<off_t>(range.offset), static_cast<off_t>(range.length)) == 0
        ? 0
        : LastError();
    return result == EOPNOTSUPP ? ENOTSUP : result;
}

#else

std::vector<ByteRange> File::holesBefore(std::uint64_t) const
{
    return {};
}

int File::reserve(const ByteRange&)
{
    return ENOTSUP;
}

int File::punchHole(const ByteRange&)
{
    return ENOTSUP;
}

#endif

int RenameNoReplace(const fs::path& from, const fs::path& to)
{
    int error = TestErrors().renameFlag;
#ifdef RENAME_NOREPLACE
    if (error == 0) {
        error = sys::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0 ? 0 : LastError();
    }
#else
    if (error == 0) {
        error = ENOSYS;
    }
#endif
    if (error != EINVAL && error != ENOSYS) {
        return error;
    }
    // A file system without the flag: a hard link fails when `to` exists.
    error = TestErrors().hardLink;
    if (error == 0) {
        error = sys::link(from.c_str(), to.c_str()) == 0 ? 0 : LastError();
    }
    if (error == 0) {
        (void)sys::unlink(from.c_str());
        return 0;
    }
    // exFAT and FAT have no hard links: EPERM from Linux, others from FUSE.
    if (error == EPERM || error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP) {
        return ENOTSUP;
    }
    return error;
}

int RenameReplacing(const fs::path& from, const fs::path& to)
{
    const int error = sys::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0) == 0 ? 0 : LastError();
    if (error != ENOSYS) {
        return error;
    }
    // A C library without renameat2: the plain call, outside the seam.
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : LastError();
}

int SyncFolder(const fs::path& folder)
{
    if (const int injected = TestErrors().syncFolder; injected != 0) {
        return injected;
    }
    const int fd = sys::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return LastError();
    }
    int result = sys::fsync(fd) == 0 ? 0 : LastError();
    sys::close(fd);
    // Some file systems cannot sync a folder at all; the file itself was.
    if (result == EINVAL) {
        result = 0;
    }
    return result;
}

void RemoveQuietly(const fs::path& path)
{
    (void)sys::unlink(path.c_str());
}

unsigned long ProcessId()
{
    return static_cast<unsigned long>(::getpid());
}

bool ProcessIsGone(unsigned long id)
{
    return id > 0 && id <= static_cast<unsigned long>(INT32_MAX) && sys::kill(static_cast<pid_t>(id), 0) != 0 &&
        errno == ESRCH;
}

} // namespace karben::os

#endif
