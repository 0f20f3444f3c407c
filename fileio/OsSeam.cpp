/*
 * Routes the file layer's system calls through small functions whose addresses fill two tables.
 * The inline functions in the header look up their pointer in g_calls at each call, so a swapped
 * entry takes effect at once, while kSystemCalls keeps the originals to restore or call through. A
 * POSIX call that the platform lacks still gets an entry, which fails with ENOSYS, so no pointer
 * is ever left null here.
 */
#include "fileio/OsSeam.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <csignal>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace karben::os::sys {

namespace {

#ifdef _WIN32

// _wopen is declared with a variable argument list, so its own address would not fit the table.
// The mode counts only when the flags create a file.
int systemWopen(const wchar_t* path, int flags, int mode)
{
    return ::_wopen(path, flags, mode);
}

int systemRead(int fd, void* buffer, unsigned n)
{
    return ::_read(fd, buffer, n);
}

int systemWrite(int fd, const void* buffer, unsigned n)
{
    return ::_write(fd, buffer, n);
}

long long systemLseek(int fd, long long offset, int whence)
{
    return ::_lseeki64(fd, offset, whence);
}

int systemCommit(int fd)
{
    return ::_commit(fd);
}

int systemClose(int fd)
{
    return ::_close(fd);
}

int systemFstat(int fd, struct _stat64* st)
{
    return ::_fstat64(fd, st);
}

int systemStat(const wchar_t* path, struct _stat64* st)
{
    return ::_wstat64(path, st);
}

unsigned long systemAttributes(const wchar_t* path)
{
    return ::GetFileAttributesW(path);
}

int systemMove(const wchar_t* from, const wchar_t* to, unsigned long flags)
{
    // Nothing runs after MoveFileExW that could change what GetLastError() reports.
    return ::MoveFileExW(from, to, flags) ? 1 : 0;
}

int systemRemove(const wchar_t* path)
{
    return ::_wremove(path);
}

// Win32 functions use __stdcall on 32-bit x86, which a plain function pointer cannot hold; a
// wrapper like this one has the default calling convention.
HANDLE systemCreateFile(const wchar_t* path, DWORD access, DWORD share, SECURITY_ATTRIBUTES* security,
                        DWORD disposition, DWORD flags, HANDLE model)
{
    return ::CreateFileW(path, access, share, security, disposition, flags, model);
}

BOOL systemCloseHandle(HANDLE handle)
{
    return ::CloseHandle(handle);
}

BOOL systemFileInformation(HANDLE handle, BY_HANDLE_FILE_INFORMATION* information)
{
    return ::GetFileInformationByHandle(handle, information);
}

BOOL systemLockFile(HANDLE handle, DWORD flags, DWORD reserved, DWORD low, DWORD high, OVERLAPPED* where)
{
    return ::LockFileEx(handle, flags, reserved, low, high, where);
}

HANDLE systemOpenProcess(DWORD access, BOOL inherit, DWORD id)
{
    return ::OpenProcess(access, inherit, id);
}

#else

int systemOpen(const char* path, int flags, mode_t mode)
{
    return ::open(path, flags, mode);
}

// fcntl is variadic too. With an int as the third argument, commands that need a pointer, such as
// F_SETLK, cannot go through here.
int systemFcntl(int fd, int command, int argument)
{
    return ::fcntl(fd, command, argument);
}

ssize_t systemRead(int fd, void* buffer, std::size_t n)
{
    return ::read(fd, buffer, n);
}

ssize_t systemWrite(int fd, const void* buffer, std::size_t n)
{
    return ::write(fd, buffer, n);
}

off_t systemLseek(int fd, off_t offset, int whence)
{
    return ::lseek(fd, offset, whence);
}

int systemFsync(int fd)
{
    return ::fsync(fd);
}

int systemClose(int fd)
{
    return ::close(fd);
}

int systemFstat(int fd, struct stat* st)
{
    return ::fstat(fd, st);
}

int systemStat(const char* path, struct stat* st)
{
    return ::stat(path, st);
}

int systemFallocate(int fd, int mode, off_t offset, off_t length)
{
#if defined(__linux__)
    return ::fallocate(fd, mode, offset, length);
#else
    (void)fd, (void)mode, (void)offset, (void)length;
    // Setting errno and returning -1 looks like a failed system call, so callers can treat a
    // missing call and a refused one alike.
    errno = ENOSYS;
    return -1;
#endif
}

int systemRenameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags)
{
#ifdef RENAME_NOREPLACE
    // The macro shows only that the headers know the flag; the kernel or the file system can still
    // refuse it at run time.
    return ::renameat2(fromDir, from, toDir, to, flags);
#else
    (void)fromDir, (void)from, (void)toDir, (void)to, (void)flags;
    errno = ENOSYS;
    return -1;
#endif
}

int systemLink(const char* from, const char* to)
{
    return ::link(from, to);
}

int systemUnlink(const char* path)
{
    return ::unlink(path);
}

int systemStatx(int folderFd, const char* path, int flags, unsigned mask, struct statx* st)
{
#ifdef STATX_BTIME
    return ::statx(folderFd, path, flags, mask, st);
#else
    (void)folderFd, (void)path, (void)flags, (void)mask, (void)st;
    errno = ENOSYS;
    return -1;
#endif
}

int systemFlock(int fd, int operation)
{
    return ::flock(fd, operation);
}

int systemKill(pid_t process, int signal)
{
    return ::kill(process, signal);
}

#endif

// Built by a constant expression, so that both are ready before any static
// constructor runs.
constexpr Calls systemCalls()
{
#ifdef _WIN32
    return {systemWopen,      systemRead,       systemWrite,       systemLseek,           systemCommit,
            systemClose,      systemFstat,      systemStat,        systemAttributes,      systemMove,
            systemRemove,     systemCreateFile, systemCloseHandle, systemFileInformation, systemLockFile,
            systemOpenProcess};
#else
    // Entries match the members of Calls by position. systemFsync and systemClose share a
    // signature, so swapping them would still compile, and a flush would close the file.
    return {systemOpen,   systemFcntl, systemRead,  systemWrite,     systemLseek,     systemFsync,
            systemClose,  systemFstat, systemStat,  systemFallocate, systemRenameat2, systemLink,
            systemUnlink, systemStatx, systemFlock, systemKill};
#endif
}

} // namespace

const Calls kSystemCalls = systemCalls();
// No lock guards this table: changing an entry while another thread makes a call is a data race.
Calls g_calls = systemCalls();

} // namespace karben::os::sys
