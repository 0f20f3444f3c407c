/*
 * Implements the system side of File and the path functions with two families of calls: C runtime
 * calls on descriptors, which report through errno, and Win32 calls on handles, whose codes
 * errnoOfWin32 turns into errno values. Most paths go through SystemPath first, so that long names
 * work. Where there is no Windows counterpart here, as for holes and reserving space, the
 * functions answer with an empty list or ENOTSUP and callers need no system checks.
 */
#ifdef _WIN32

// The Windows system calls under OsFile, each through the seam of OsSeam.h.

#include "fileio/OsFile.h"
#include "fileio/OsPlatform.h"
#include "fileio/OsSeam.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <system_error>
#include <utility>
#include <windows.h>

namespace karben::os {

namespace fs = std::filesystem;

using platform::LastError;

namespace {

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

// Callers branch on a few of these values, EEXIST above all; a code not listed becomes EIO, so a
// failure is never reported as 0.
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

// The mode bits give kind and size only; StatPath adds readOnly from the file attributes.
FileInfo infoOf(const StatBuffer& st)
{
    FileInfo info;
    info.kind = kindOf(st);
    info.size = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    return info;
}

int identityOfHandle(HANDLE handle, FileId& id)
{
    BY_HANDLE_FILE_INFORMATION information{};
    if (!sys::fileInformation(handle, &information)) {
        return errnoOfWin32(GetLastError());
    }
    id.device = information.dwVolumeSerialNumber;
    // Widened before the shift, since shifting a 32-bit value by 32 is undefined. High 1 and low 2
    // give 0x100000002.
    id.file = (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow;
    // Always 0 here, so comparing two ids rests on volume and file index alone.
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
    // Access 0 asks for attributes only, and sharing everything avoids a clash with those who have
    // the file open. Without FILE_FLAG_BACKUP_SEMANTICS a folder could not be opened.
    const HANDLE handle = sys::createFile(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return errnoOfWin32(GetLastError());
    }
    BY_HANDLE_FILE_INFORMATION information{};
    const bool known = sys::fileInformation(handle, &information);
    // Fetched before closeHandle, which may overwrite the thread's last error.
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

} // namespace

int platform::OpenWith(const fs::path& path, int flags, int& fd)
{
    const std::wstring system = SystemPath(path);
    // _O_BINARY keeps the runtime from translating line ends, which would change the bytes and
    // their count; _O_NOINHERIT keeps child processes from holding the file open.
    fd = sys::wopen(system.c_str(), flags | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
    if (fd >= 0) {
        return 0;
    }
    const int error = LastError();
    // Windows answers "access denied" for a folder: say what stands there.
    if (error == EACCES) {
        const DWORD attributes = sys::getFileAttributes(system.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            return EISDIR;
        }
    }
    return error;
}

long long platform::ReadSome(int fd, void* buffer, std::size_t n)
{
    // The runtime takes an unsigned count and returns an int, so one call is capped at 1 GiB. A
    // larger request is completed by the loop in File::read.
    return sys::read(fd, buffer, static_cast<unsigned>(std::min<std::size_t>(n, 1u << 30)));
}

long long platform::WriteSome(int fd, const void* buffer, std::size_t n)
{
    // Capped like ReadSome; File::write loops over the rest.
    return sys::write(fd, buffer, static_cast<unsigned>(std::min<std::size_t>(n, 1u << 30)));
}

std::wstring SystemPath(const fs::path& path)
{
    const std::wstring& given = path.native();
    // Already in a form that Windows takes literally; a second prefix would spoil it.
    if (given.rfind(LR"(\\?\)", 0) == 0 || given.rfind(LR"(\\.\)", 0) == 0) {
        return given;
    }
    // The full path is what the limit counts, a relative name included.
    const DWORD size = GetFullPathNameW(given.c_str(), 0, nullptr, nullptr);
    if (size == 0) {
        return given;
    }
    // The first call returns the size with the terminating null, the second the length without it,
    // hence the resize below.
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(given.c_str(), size, full.data(), nullptr);
    // A length not below `size` means the path outgrew the buffer between the two calls, for
    // example because the current folder changed; the name is then used as given.
    if (length == 0 || length >= size) {
        return given;
    }
    full.resize(length);
    // MAX_PATH is 260: a full path of 259 characters stays as given, one of 260 gets the prefix.
    if (full.size() < MAX_PATH) {
        return given;
    }
    // "\\server\share\x" becomes "\\?\UNC\server\share\x".
    if (full.rfind(LR"(\\)", 0) == 0) {
        // Drops the two leading backslashes, which the UNC prefix replaces.
        return LR"(\\?\UNC\)" + full.substr(2);
    }
    return LR"(\\?\)" + full;
}

int StatPath(const fs::path& path, FileInfo& info)
{
    StatBuffer st{};
    const std::wstring system = SystemPath(path);
    if (isLongForm(system)) {
        // Fills readOnly as well, so the attribute query below is not needed on this path.
        return infoOfLongPath(system, info);
    }
    if (sys::wstat64(system.c_str(), &st) != 0) {
        return LastError();
    }
    info = infoOf(st);
    const DWORD attributes = sys::getFileAttributes(system.c_str());
    // On a folder the attribute does not stop files from being created in it, so folders never
    // count as read-only.
    info.readOnly = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
        !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    return 0;
}

int IdentityOfPath(const fs::path& path, FileId& id)
{
    // Opened without asking for read or write access, so the identity can be had while others use
    // the file; backup semantics let folders through too.
    const HANDLE handle =
        sys::createFile(SystemPath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return errnoOfWin32(GetLastError());
    }
    const int result = identityOfHandle(handle, id);
    sys::closeHandle(handle);
    return result;
}

int File::createOwnerOnly(const fs::path& path)
{
    (void)close();
    // Under %LOCALAPPDATA%, which is the user's own already.
    return platform::OpenWith(path, O_RDWR | O_CREAT | O_EXCL, m_fd);
}

int File::info(FileInfo& out) const
{
    StatBuffer st{};
    if (sys::fstat64(m_fd, &st) != 0) {
        return LastError();
    }
    out = infoOf(st);
    return 0;
}

int File::identity(FileId& out) const
{
    // The handle still belongs to the descriptor and must not be closed here.
    return identityOfHandle(reinterpret_cast<HANDLE>(_get_osfhandle(m_fd)), out);
}

int File::seekTo(std::uint64_t offset)
{
    const bool moved = sys::lseeki64(m_fd, static_cast<long long>(offset), SEEK_SET) == static_cast<long long>(offset);
    return moved ? 0 : LastError();
}

int File::flushToDisk()
{
    return sys::commit(m_fd) == 0 ? 0 : LastError();
}

int File::tryLock()
{
    // OffsetHigh is the upper half of the 64-bit offset, so the byte locked is at 2^62. Locking
    // beyond the end is allowed and does not grow the file.
    OVERLAPPED where{};
    where.OffsetHigh = 0x40000000;
    if (sys::lockFile(reinterpret_cast<HANDLE>(_get_osfhandle(m_fd)),
                      LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &where)) {
        return 0;
    }
    // Tested before the general mapping, which would turn a lock held elsewhere into EACCES.
    return GetLastError() == ERROR_LOCK_VIOLATION ? EAGAIN : errnoOfWin32(GetLastError());
}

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

// errnoOfWin32 never yields ENOTSUP, so WriteNewFile does not take its fallback of writing under
// the final name on Windows.
int RenameNoReplace(const fs::path& from, const fs::path& to)
{
    // Without MOVEFILE_REPLACE_EXISTING an existing target is an error.
    if (sys::moveFileEx(SystemPath(from).c_str(), SystemPath(to).c_str(), MOVEFILE_WRITE_THROUGH)) {
        return 0;
    }
    return errnoOfWin32(GetLastError());
}

int RenameReplacing(const fs::path& from, const fs::path& to)
{
    // The write-through flag makes the call return only once the move is on disk, which is why
    // SyncFolder has nothing left to do.
    if (sys::moveFileEx(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return 0;
    }
    return errnoOfWin32(GetLastError());
}

int SyncFolder(const fs::path& folder)
{
    (void)folder;
    return 0;
}

void RemoveQuietly(const fs::path& path)
{
    (void)sys::wremove(SystemPath(path).c_str());
}

unsigned long ProcessId()
{
    return static_cast<unsigned long>(_getpid());
}

bool ProcessIsGone(unsigned long id)
{
    // SYNCHRONIZE is a minimal right, enough to learn whether the id can be opened.
    const HANDLE process = sys::openProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(id));
    if (process != nullptr) {
        sys::closeHandle(process);
        return false;
    }
    // OpenProcess gives this code for an id that no process has. Another failure, such as access
    // denied, may mean a live process, so the answer is false and its temporary file stays.
    return GetLastError() == ERROR_INVALID_PARAMETER;
}

} // namespace karben::os

#endif
