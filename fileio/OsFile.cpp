#include "fileio/OsFile.h"

#include "fileio/OsSeam.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <system_error>
#include <utility>

#ifdef _WIN32
#include <io.h>
#include <process.h>
#include <windows.h>
#else
#include <csignal>
#include <cstdio>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace karben::os {

namespace fs = std::filesystem;

namespace {

int lastError()
{
    return errno != 0 ? errno : EIO;
}

#ifdef _WIN32

using StatBuffer = struct _stat64;

FileKind kindOf(const StatBuffer& st)
{
    switch (st.st_mode & _S_IFMT) {
    case _S_IFREG:
        return FileKind::Regular;
    case _S_IFDIR:
        return FileKind::Folder;
    case _S_IFCHR:
        return FileKind::Device; // NUL, CON and the like
    case _S_IFIFO:
        return FileKind::Pipe;
    default:
        return FileKind::Other;
    }
}

int openWith(const fs::path& path, int flags, int& fd)
{
    const std::wstring system = SystemPath(path);
    fd = sys::wopen(system.c_str(), flags | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
    if (fd >= 0) {
        return 0;
    }
    const int error = lastError();
    // Windows answers "access denied" for a folder: say what stands there.
    if (error == EACCES) {
        const DWORD attributes = sys::getFileAttributes(system.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            return EISDIR;
        }
    }
    return error;
}

long long readSome(int fd, void* buffer, std::size_t n)
{
    return sys::read(fd, buffer, static_cast<unsigned>(std::min<std::size_t>(n, 1u << 30)));
}

long long writeSome(int fd, const void* buffer, std::size_t n)
{
    return sys::write(fd, buffer, static_cast<unsigned>(std::min<std::size_t>(n, 1u << 30)));
}

int errnoOfWin32(DWORD code)
{
    switch (code) {
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
        return EEXIST;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_WRITE_PROTECT:
        return EROFS;
    default:
        return EIO;
    }
}

#else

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
int openWith(const fs::path& path, int flags, int& fd, mode_t mode = 0666)
{
    fd = sys::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, mode);
    if (fd < 0) {
        return lastError();
    }
    if (const int status = sys::fcntl(fd, F_GETFL); status != -1) {
        (void)sys::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    }
    return 0;
}

long long readSome(int fd, void* buffer, std::size_t n)
{
    return sys::read(fd, buffer, n);
}

long long writeSome(int fd, const void* buffer, std::size_t n)
{
    return sys::write(fd, buffer, n);
}

#endif

FileInfo infoOf(const StatBuffer& st)
{
    FileInfo info;
    info.kind = kindOf(st);
    info.size = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
#ifndef _WIN32
    info.blockSize = st.st_blksize > 0 ? static_cast<std::uint64_t>(st.st_blksize) : 4096;
    // Without any write permission a file is read-only for this editor too,
    // even for an administrator, as the read-only attribute is on Windows.
    info.readOnly = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
#endif
    return info;
}

#ifdef _WIN32

int identityOfHandle(HANDLE handle, FileId& id)
{
    BY_HANDLE_FILE_INFORMATION information{};
    if (!sys::fileInformation(handle, &information)) {
        return errnoOfWin32(GetLastError());
    }
    id.device = information.dwVolumeSerialNumber;
    id.file = (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow;
    id.birth = 0;
    return 0;
}

bool isLongForm(const std::wstring& path)
{
    return path.rfind(LR"(\\?\)", 0) == 0;
}

// The C runtime's stat refuses a "?" in a name, so the "\\?\" form is
// looked at through a handle.
int infoOfLongPath(const std::wstring& path, FileInfo& info)
{
    const HANDLE handle = sys::createFile(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return errnoOfWin32(GetLastError());
    }
    BY_HANDLE_FILE_INFORMATION information{};
    const bool known = sys::fileInformation(handle, &information);
    const DWORD error = known ? 0 : GetLastError();
    sys::closeHandle(handle);
    if (!known) {
        return errnoOfWin32(error);
    }
    const bool folder = (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    info = FileInfo{};
    info.kind = folder ? FileKind::Folder : FileKind::Regular;
    info.size = (std::uint64_t{information.nFileSizeHigh} << 32) | information.nFileSizeLow;
    info.readOnly = !folder && (information.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    return 0;
}

#else

// The birth time where statx gives one; `birth` stays 0 elsewhere. A statx that fails
// for another reason fails the look: a birth time of 0 would not match the
// file's own.
int birthOf(int folderFd, const char* path, int flags, std::uint64_t& birth)
{
#ifdef STATX_BTIME
    struct statx st {};
    if (sys::statx(folderFd, path, flags, STATX_BTIME, &st) != 0) {
        // No statx in this kernel, or a sandbox that forbids it.
        return errno == ENOSYS || errno == EPERM ? 0 : lastError();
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

#endif

} // namespace

#ifdef _WIN32
std::wstring SystemPath(const fs::path& path)
{
    const std::wstring& given = path.native();
    if (given.rfind(LR"(\\?\)", 0) == 0 || given.rfind(LR"(\\.\)", 0) == 0) {
        return given;
    }
    // The full path is what the limit counts, a relative name included.
    const DWORD size = GetFullPathNameW(given.c_str(), 0, nullptr, nullptr);
    if (size == 0) {
        return given;
    }
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(given.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size) {
        return given;
    }
    full.resize(length);
    if (full.size() < MAX_PATH) {
        return given;
    }
    // "\\server\share\x" becomes "\\?\UNC\server\share\x".
    if (full.rfind(LR"(\\)", 0) == 0) {
        return LR"(\\?\UNC\)" + full.substr(2);
    }
    return LR"(\\?\)" + full;
}
#endif

int StatPath(const fs::path& path, FileInfo& info)
{
    StatBuffer st{};
#ifdef _WIN32
    const std::wstring system = SystemPath(path);
    if (isLongForm(system)) {
        return infoOfLongPath(system, info);
    }
    if (sys::wstat64(system.c_str(), &st) != 0) {
        return lastError();
    }
    info = infoOf(st);
    const DWORD attributes = sys::getFileAttributes(system.c_str());
    info.readOnly = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
        !(attributes & FILE_ATTRIBUTE_DIRECTORY);
#else
    if (sys::stat(path.c_str(), &st) != 0) {
        return lastError();
    }
    info = infoOf(st);
#endif
    return 0;
}

bool IsDanglingLink(const fs::path& path)
{
    std::error_code ec;
    return fs::is_symlink(fs::symlink_status(path, ec)) && !fs::exists(fs::status(path, ec));
}

int IdentityOfPath(const fs::path& path, FileId& id)
{
#ifdef _WIN32
    const HANDLE handle =
        sys::createFile(SystemPath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return errnoOfWin32(GetLastError());
    }
    const int result = identityOfHandle(handle, id);
    sys::closeHandle(handle);
    return result;
#else
    StatBuffer st{};
    std::uint64_t birth = 0;
    if (sys::stat(path.c_str(), &st) != 0) {
        return lastError();
    }
    if (const int error = birthOf(AT_FDCWD, path.c_str(), 0, birth); error != 0) {
        return error;
    }
    id = idOf(st, birth);
    return 0;
#endif
}

File::~File()
{
    (void)close();
}

File::File(File&& other) noexcept : m_fd(std::exchange(other.m_fd, -1))
{}

File& File::operator=(File&& other) noexcept
{
    if (this != &other) {
        (void)close();
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

int File::openForReading(const fs::path& path)
{
    (void)close();
    return openWith(path, O_RDONLY, m_fd);
}

int File::openForRewrite(const fs::path& path)
{
    (void)close();
    return openWith(path, O_RDWR, m_fd);
}

int File::createNew(const fs::path& path)
{
    (void)close();
    return openWith(path, O_RDWR | O_CREAT | O_EXCL, m_fd);
}

int File::createOwnerOnly(const fs::path& path)
{
    (void)close();
#ifdef _WIN32
    // Under %LOCALAPPDATA%, which is the user's own already.
    return openWith(path, O_RDWR | O_CREAT | O_EXCL, m_fd);
#else
    // Whatever the folder's mode or the umask allow others.
    return openWith(path, O_RDWR | O_CREAT | O_EXCL, m_fd, 0600);
#endif
}

int File::info(FileInfo& out) const
{
    StatBuffer st{};
#ifdef _WIN32
    if (sys::fstat64(m_fd, &st) != 0) {
        return lastError();
    }
#else
    if (sys::fstat(m_fd, &st) != 0) {
        return lastError();
    }
#endif
    out = infoOf(st);
    return 0;
}

int File::identity(FileId& out) const
{
#ifdef _WIN32
    return identityOfHandle(reinterpret_cast<HANDLE>(_get_osfhandle(m_fd)), out);
#else
    StatBuffer st{};
    std::uint64_t birth = 0;
    if (sys::fstat(m_fd, &st) != 0) {
        return lastError();
    }
    if (const int error = birthOf(m_fd, "", AT_EMPTY_PATH, birth); error != 0) {
        return error;
    }
    out = idOf(st, birth);
    return 0;
#endif
}

int File::read(std::span<std::uint8_t> out, std::size_t& got)
{
    got = 0;
    while (got < out.size()) {
        errno = 0;
        const long long n = readSome(m_fd, out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return lastError();
        }
        if (n == 0) {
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
        const long long n = writeSome(m_fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return lastError();
        }
        if (n == 0) {
            return ENOSPC;
        }
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

int File::seekTo(std::uint64_t offset)
{
#ifdef _WIN32
    const bool moved = sys::lseeki64(m_fd, static_cast<long long>(offset), SEEK_SET) == static_cast<long long>(offset);
#else
    const bool moved = sys::lseek(m_fd, static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset);
#endif
    return moved ? 0 : lastError();
}

int File::flushToDisk()
{
#ifdef _WIN32
    return sys::commit(m_fd) == 0 ? 0 : lastError();
#else
    return sys::fsync(m_fd) == 0 ? 0 : lastError();
#endif
}

int File::tryLock()
{
#ifdef _WIN32
    OVERLAPPED where{};
    where.OffsetHigh = 0x40000000;
    if (sys::lockFile(reinterpret_cast<HANDLE>(_get_osfhandle(m_fd)),
                      LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &where)) {
        return 0;
    }
    return GetLastError() == ERROR_LOCK_VIOLATION ? EAGAIN : errnoOfWin32(GetLastError());
#else
    if (sys::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
        return 0;
    }
    return errno == EWOULDBLOCK ? EAGAIN : lastError();
#endif
}

int File::close()
{
    if (m_fd < 0) {
        return 0;
    }
#ifdef _WIN32
    const int result = sys::close(std::exchange(m_fd, -1));
#else
    const int result = sys::close(std::exchange(m_fd, -1));
#endif
    return result == 0 ? 0 : lastError();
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
        : lastError();
    return result == EOPNOTSUPP ? ENOTSUP : result;
}

int File::punchHole(const ByteRange& range)
{
    const int result = sys::fallocate(m_fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE,
                                      static_cast<off_t>(range.offset), static_cast<off_t>(range.length)) == 0
        ? 0
        : lastError();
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

InjectedErrors& TestErrors()
{
    static InjectedErrors errors;
    return errors;
}

int RenameNoReplace(const fs::path& from, const fs::path& to)
{
#ifdef _WIN32
    // Without MOVEFILE_REPLACE_EXISTING an existing target is an error.
    if (sys::moveFileEx(SystemPath(from).c_str(), SystemPath(to).c_str(), MOVEFILE_WRITE_THROUGH)) {
        return 0;
    }
    return errnoOfWin32(GetLastError());
#else
    int error = TestErrors().renameFlag;
#ifdef RENAME_NOREPLACE
    if (error == 0) {
        error = sys::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0 ? 0 : lastError();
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
        error = sys::link(from.c_str(), to.c_str()) == 0 ? 0 : lastError();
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
#endif
}

int RenameReplacing(const fs::path& from, const fs::path& to)
{
#ifdef _WIN32
    if (sys::moveFileEx(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return 0;
    }
    return errnoOfWin32(GetLastError());
#else
    const int error = sys::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0) == 0 ? 0 : lastError();
    if (error != ENOSYS) {
        return error;
    }
    // A C library without renameat2: the plain call, outside the seam.
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : lastError();
#endif
}

int SyncFolder(const fs::path& folder)
{
#ifdef _WIN32
    (void)folder;
    return 0;
#else
    if (const int injected = TestErrors().syncFolder; injected != 0) {
        return injected;
    }
    const int fd = sys::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return lastError();
    }
    int result = sys::fsync(fd) == 0 ? 0 : lastError();
    sys::close(fd);
    // Some file systems cannot sync a folder at all; the file itself was.
    if (result == EINVAL) {
        result = 0;
    }
    return result;
#endif
}

void RemoveQuietly(const fs::path& path)
{
#ifdef _WIN32
    (void)sys::wremove(SystemPath(path).c_str());
#else
    (void)sys::unlink(path.c_str());
#endif
}

unsigned long ProcessId()
{
#ifdef _WIN32
    return static_cast<unsigned long>(_getpid());
#else
    return static_cast<unsigned long>(::getpid());
#endif
}

bool ProcessIsGone(unsigned long id)
{
#ifdef _WIN32
    const HANDLE process = sys::openProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(id));
    if (process != nullptr) {
        sys::closeHandle(process);
        return false;
    }
    return GetLastError() == ERROR_INVALID_PARAMETER;
#else
    return id > 0 && id <= static_cast<unsigned long>(INT32_MAX) && sys::kill(static_cast<pid_t>(id), 0) != 0 &&
        errno == ESRCH;
#endif
}

} // namespace karben::os
