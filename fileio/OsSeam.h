#pragma once

// The system calls under OsFile, one table of function pointers. Normal runs
// never change it and pay one indirect call; a test swaps entries to make any
// call fail with any errno, or write short, and puts them back afterwards.
// Each call keeps the system's own signature and error convention.

#include <cstddef>

#ifdef _WIN32
#include <sys/stat.h>
#include <windows.h>
#else
#include <sys/stat.h>
#include <sys/types.h>
#endif

namespace karben::os::sys {

struct Calls {
#ifdef _WIN32
    int (*wopen)(const wchar_t* path, int flags, int mode);
    int (*read)(int fd, void* buffer, unsigned n);
    int (*write)(int fd, const void* buffer, unsigned n);
    long long (*lseeki64)(int fd, long long offset, int whence);
    int (*commit)(int fd);
    int (*close)(int fd);
    int (*fstat64)(int fd, struct _stat64* st);
    int (*wstat64)(const wchar_t* path, struct _stat64* st);
    // GetFileAttributesW: INVALID_FILE_ATTRIBUTES when it fails.
    unsigned long (*getFileAttributes)(const wchar_t* path);
    // MoveFileExW: nonzero on success, then GetLastError() says why not.
    int (*moveFileEx)(const wchar_t* from, const wchar_t* to, unsigned long flags);
    int (*wremove)(const wchar_t* path);
    // The Win32 calls with their own signatures: a failure is
    // INVALID_HANDLE_VALUE, NULL or FALSE, then GetLastError() says why.
    HANDLE(*createFile)
    (const wchar_t* path, DWORD access, DWORD share, SECURITY_ATTRIBUTES* security, DWORD disposition, DWORD flags,
     HANDLE model);
    BOOL (*closeHandle)(HANDLE handle);
    BOOL (*fileInformation)(HANDLE handle, BY_HANDLE_FILE_INFORMATION* information);
    BOOL (*lockFile)(HANDLE handle, DWORD flags, DWORD reserved, DWORD low, DWORD high, OVERLAPPED* where);
    HANDLE (*openProcess)(DWORD access, BOOL inherit, DWORD id);
#else
    int (*open)(const char* path, int flags, mode_t mode);
    int (*fcntl)(int fd, int command, int argument);
    ssize_t (*read)(int fd, void* buffer, std::size_t n);
    ssize_t (*write)(int fd, const void* buffer, std::size_t n);
    off_t (*lseek)(int fd, off_t offset, int whence);
    int (*fsync)(int fd);
    int (*close)(int fd);
    int (*fstat)(int fd, struct stat* st);
    int (*stat)(const char* path, struct stat* st);
    // Linux only; ENOSYS elsewhere.
    int (*fallocate)(int fd, int mode, off_t offset, off_t length);
    // renameat2 with its flags; ENOSYS where the C library has none.
    int (*renameat2)(int fromDir, const char* from, int toDir, const char* to, unsigned flags);
    int (*link)(const char* from, const char* to);
    int (*unlink)(const char* path);
    // statx where the C library has it (a birth time); ENOSYS elsewhere.
    int (*statx)(int folderFd, const char* path, int flags, unsigned mask, struct statx* st);
    int (*flock)(int fd, int operation);
    int (*kill)(pid_t process, int signal);
#endif
};

// The calls in use. Only tests change it, and only between file operations.
extern Calls g_calls;
// The system's own calls, to put back or to call through.
extern const Calls kSystemCalls;

#ifdef _WIN32
inline int wopen(const wchar_t* path, int flags, int mode)
{
    return g_calls.wopen(path, flags, mode);
}
inline int read(int fd, void* buffer, unsigned n)
{
    return g_calls.read(fd, buffer, n);
}
inline int write(int fd, const void* buffer, unsigned n)
{
    return g_calls.write(fd, buffer, n);
}
inline long long lseeki64(int fd, long long offset, int whence)
{
    return g_calls.lseeki64(fd, offset, whence);
}
inline int commit(int fd)
{
    return g_calls.commit(fd);
}
inline int close(int fd)
{
    return g_calls.close(fd);
}
inline int fstat64(int fd, struct _stat64* st)
{
    return g_calls.fstat64(fd, st);
}
inline int wstat64(const wchar_t* path, struct _stat64* st)
{
    return g_calls.wstat64(path, st);
}
inline unsigned long getFileAttributes(const wchar_t* path)
{
    return g_calls.getFileAttributes(path);
}
inline int moveFileEx(const wchar_t* from, const wchar_t* to, unsigned long flags)
{
    return g_calls.moveFileEx(from, to, flags);
}
inline int wremove(const wchar_t* path)
{
    return g_calls.wremove(path);
}
inline HANDLE createFile(const wchar_t* path, DWORD access, DWORD share, SECURITY_ATTRIBUTES* security,
                         DWORD disposition, DWORD flags, HANDLE model)
{
    return g_calls.createFile(path, access, share, security, disposition, flags, model);
}
inline BOOL closeHandle(HANDLE handle)
{
    return g_calls.closeHandle(handle);
}
inline BOOL fileInformation(HANDLE handle, BY_HANDLE_FILE_INFORMATION* information)
{
    return g_calls.fileInformation(handle, information);
}
inline BOOL lockFile(HANDLE handle, DWORD flags, DWORD reserved, DWORD low, DWORD high, OVERLAPPED* where)
{
    return g_calls.lockFile(handle, flags, reserved, low, high, where);
}
inline HANDLE openProcess(DWORD access, BOOL inherit, DWORD id)
{
    return g_calls.openProcess(access, inherit, id);
}
#else
inline int open(const char* path, int flags, mode_t mode = 0)
{
    return g_calls.open(path, flags, mode);
}
inline int fcntl(int fd, int command, int argument = 0)
{
    return g_calls.fcntl(fd, command, argument);
}
inline ssize_t read(int fd, void* buffer, std::size_t n)
{
    return g_calls.read(fd, buffer, n);
}
inline ssize_t write(int fd, const void* buffer, std::size_t n)
{
    return g_calls.write(fd, buffer, n);
}
inline off_t lseek(int fd, off_t offset, int whence)
{
    return g_calls.lseek(fd, offset, whence);
}
inline int fsync(int fd)
{
    return g_calls.fsync(fd);
}
inline int close(int fd)
{
    return g_calls.close(fd);
}
inline int fstat(int fd, struct stat* st)
{
    return g_calls.fstat(fd, st);
}
inline int stat(const char* path, struct stat* st)
{
    return g_calls.stat(path, st);
}
inline int fallocate(int fd, int mode, off_t offset, off_t length)
{
    return g_calls.fallocate(fd, mode, offset, length);
}
inline int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags)
{
    return g_calls.renameat2(fromDir, from, toDir, to, flags);
}
inline int link(const char* from, const char* to)
{
    return g_calls.link(from, to);
}
inline int unlink(const char* path)
{
    return g_calls.unlink(path);
}
inline int statx(int folderFd, const char* path, int flags, unsigned mask, struct statx* st)
{
    return g_calls.statx(folderFd, path, flags, mask, st);
}
inline int flock(int fd, int operation)
{
    return g_calls.flock(fd, operation);
}
inline int kill(pid_t process, int signal)
{
    return g_calls.kill(process, signal);
}
#endif

} // namespace karben::os::sys
