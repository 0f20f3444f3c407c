/*
 * Stands between the file layer and the system: while a FaultyOs lives, the layer's call table
 * holds the wrappers here. A wrapper reports its call to next(), which logs it, looks for a fault
 * with that call's number and answers with an Act; the wrapper then fails, shortens or forwards
 * the call through the real table. g_active links these plain functions to the object, so only one
 * FaultyOs may live at a time.
 */
#include "support/FaultyOs.h"

#ifndef _WIN32

#include "fileio/OsSeam.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace karben::test {

namespace {

namespace sys = os::sys;

FaultyOs* g_active = nullptr;

// Taken from the constant table, not from g_calls, which holds the wrappers while a FaultyOs
// lives: they would call themselves.
const sys::Calls& real()
{
    return sys::kSystemCalls;
}

// -1 with the fault's errno, or what `go` returns.
template <typename Go>
auto through(OsCall call, Go go) -> decltype(go())
{
    // The false says this call moves no data, so next() turns a short or empty transfer into a
    // plain Go.
    if (g_active != nullptr && g_active->next(call, false) == FaultyOs::Act::Fail) {
        errno = g_active->error();
        return -1;
    }
    return go();
}

int fakeOpen(const char* path, int flags, mode_t mode)
{
    const int fd = through(OsCall::Open, [&] { return real().open(path, flags, mode); });
    if (fd >= 0 && g_active != nullptr) {
        g_active->opened(fd);
    }
    return fd;
}

int fakeFcntl(int fd, int command, int argument)
{
    return through(OsCall::Fcntl, [&] { return real().fcntl(fd, command, argument); });
}

// A read or a write, which may also come short or find nothing.
template <typename Transfer>
ssize_t transfer(OsCall call, std::size_t n, Transfer go)
{
    const FaultyOs::Act act = g_active != nullptr ? g_active->next(call, true) : FaultyOs::Act::Go;
    switch (act) {
    case FaultyOs::Act::Fail:
        errno = g_active->error();
        return -1;
    case FaultyOs::Act::Nothing:
        return 0;
    case FaultyOs::Act::Short:
        // 4096 bytes become 2048, and 1 stays 1, since a read of 0 would look like the end of the
        // file.
        return go(std::max<std::size_t>(n / 2, 1));
    case FaultyOs::Act::Go:
        break;
    }
    return go(n);
}

ssize_t fakeRead(int fd, void* buffer, std::size_t n)
{
    return transfer(OsCall::Read, n, [&](std::size_t k) { return real().read(fd, buffer, k); });
}

ssize_t fakeWrite(int fd, const void* buffer, std::size_t n)
{
    return transfer(OsCall::Write, n, [&](std::size_t k) { return real().write(fd, buffer, k); });
}

bool isFolder(int fd)
{
    // Asked of the real fstat, so the check is neither logged nor given a fault; a bad descriptor
    // counts as no folder.
    struct stat st {};
    return real().fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
}

off_t fakeLseek(int fd, off_t offset, int whence)
{
    const OsCall call = whence == SEEK_HOLE || whence == SEEK_DATA ? OsCall::FindHoles : OsCall::Seek;
    return through(call, [&] { return real().lseek(fd, offset, whence); });
}

int fakeFsync(int fd)
{
    return through(isFolder(fd) ? OsCall::SyncFolder : OsCall::Sync, [&] { return real().fsync(fd); });
}

int fakeClose(int fd)
{
    if (g_active != nullptr) {
        // Forgotten even if the close is made to fail, because the descriptor is freed below in
        // either case.
        g_active->closed(fd);
    }
    const bool folder = isFolder(fd);
    // A failed close still frees the descriptor, as on Linux.
    const int result = through(folder ? OsCall::CloseFolder : OsCall::Close, [] { return 0; });
    // The real close may set errno too, and the caller must see the fault's.
    const int saved = errno;
    (void)real().close(fd);
    errno = saved;
    return result;
}

int fakeFstat(int fd, struct stat* st)
{
    return through(OsCall::Fstat, [&] { return real().fstat(fd, st); });
}

int fakeStat(const char* path, struct stat* st)
{
    return through(OsCall::Stat, [&] { return real().stat(path, st); });
}

int fakeFallocate(int fd, int mode, off_t offset, off_t length)
{
    return through(OsCall::Allocate, [&] { return real().fallocate(fd, mode, offset, length); });
}

int fakeRenameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags)
{
    if (g_active != nullptr) {
        // Checked before the rename, while the old name still leads to the file.
        g_active->checkNotOpen(from, "renamed");
    }
    return through(OsCall::Rename, [&] { return real().renameat2(fromDir, from, toDir, to, flags); });
}

int fakeLink(const char* from, const char* to)
{
    return through(OsCall::Link, [&] { return real().link(from, to); });
}

int fakeUnlink(const char* path)
{
    if (g_active != nullptr) {
        g_active->checkNotOpen(path, "removed");
    }
    return through(OsCall::Unlink, [&] { return real().unlink(path); });
}

int fakeStatx(int folderFd, const char* path, int flags, unsigned mask, struct statx* st)
{
    return through(OsCall::Statx, [&] { return real().statx(folderFd, path, flags, mask, st); });
}

int fakeFlock(int fd, int operation)
{
    return through(OsCall::Lock, [&] { return real().flock(fd, operation); });
}

int fakeKill(pid_t process, int signal)
{
    return through(OsCall::Kill, [&] { return real().kill(process, signal); });
}

// The order is that of the members of sys::Calls. fakeFsync and fakeClose share a signature, so
// swapping them would still compile.
constexpr sys::Calls kFakeCalls = {fakeOpen,   fakeFcntl, fakeRead,  fakeWrite,     fakeLseek,     fakeFsync,
                                   fakeClose,  fakeFstat, fakeStat,  fakeFallocate, fakeRenameat2, fakeLink,
                                   fakeUnlink, fakeStatx, fakeFlock, fakeKill};

} // namespace

const char* NameOf(OsCall call)
{
    constexpr const char* kNames[] = {"open",          "fcntl", "read",           "write",     "lseek",
                                      "lseek (holes)", "fsync", "fsync (folder)", "close",     "close (folder)",
                                      "fstat",         "stat",  "fallocate",      "renameat2", "link",
                                      "unlink",        "statx", "flock",          "kill"};
    // Catches a missing name but not two in the wrong order, and works only while Kill stays the
    // last OsCall.
    static_assert(std::size(kNames) == static_cast<std::size_t>(OsCall::Kill) + 1);
    return kNames[static_cast<std::size_t>(call)];
}

FaultyOs::FaultyOs(std::vector<Fault> faults) : m_faults(std::move(faults))
{
    // A Fault with call 0 stands for none. With it dropped the object only logs, and fired() is
    // true at once, 0 of 0.
    std::erase_if(m_faults, [](const Fault& f) { return f.call == 0; });
    g_active = this;
    sys::g_calls = kFakeCalls;
}

FaultyOs::~FaultyOs()
{
    sys::g_calls = sys::kSystemCalls;
    g_active = nullptr;
}

FaultyOs::Act FaultyOs::next(OsCall call, bool transfer)
{
    // Logged before the search, so the log's size is this call's number: a Fault with call 3 meets
    // the third call. Of two faults on one number only the first fires, and fired() stays false.
    m_calls.push_back(call);
    const auto fault =
        std::find_if(m_faults.begin(), m_faults.end(), [&](const Fault& f) { return f.call == m_calls.size(); });
    if (fault == m_faults.end()) {
        return Act::Go;
    }
    ++m_fired;
    m_error = fault->error;
    switch (fault->kind) {
    // The two kinds act alike: a ShortWrite that meets a read shortens the read.
    case FaultKind::ShortWrite:
    case FaultKind::ShortRead:
        return transfer ? Act::Short : Act::Go;
    case FaultKind::WriteNothing:
    case FaultKind::ReadNothing:
        return transfer ? Act::Nothing : Act::Go;
    case FaultKind::Before: {
        // Its own calls are not counted, and fail nowhere.
        FaultyOs* const self = std::exchange(g_active, nullptr);
        fault->before();
        g_active = self;
        return Act::Go;
    }
    case FaultKind::Fail:
        break;
    }
    return Act::Fail;
}

void FaultyOs::opened(int fd)
{
    m_open.push_back(fd);
}

void FaultyOs::closed(int fd)
{
    // The kernel hands out freed numbers again, so one left here could stand for another file.
    std::erase(m_open, fd);
}

void FaultyOs::checkNotOpen(const char* path, const char* what)
{
    struct stat named {};
    if (real().stat(path, &named) != 0) {
        return;
    }
    for (const int fd : m_open) {
        struct stat held {};
        // Device and inode identify the file, so one held open through another hard link is found
        // too.
        if (real().fstat(fd, &held) == 0 && held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            m_misuse.push_back(std::string(path) + " " + what + " while still open");
        }
    }
}

// Includes the descriptor the iterator itself holds on the folder, so compare two results rather
// than take one as exact. Where /proc cannot be opened the count is 0.
std::size_t OpenDescriptors()
{
    std::error_code ec;
    std::size_t count = 0;
    for (std::filesystem::directory_iterator it("/proc/self/fd", ec), end; !ec && it != end; it.increment(ec)) {
        ++count;
    }
    return count;
}

} // namespace karben::test

#endif
