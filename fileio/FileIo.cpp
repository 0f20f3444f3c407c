#include "fileio/FileIo.h"

#include "fileio/GamePath.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace karben {

namespace {

#ifdef _WIN32
using FileHandle = int;
constexpr int kBinary = O_BINARY;
int openFile(const std::filesystem::path& p, int flags, int mode = 0)
{
    const int fd = _wopen(p.c_str(), flags, mode);
    // Windows answers "access denied" for a folder: say what stands there.
    if (fd < 0 && errno == EACCES) {
        const DWORD attributes = GetFileAttributesW(p.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            errno = EISDIR;
        }
    }
    return fd;
}
long long readSome(int fd, void* buffer, std::size_t n)
{
    return _read(fd, buffer, static_cast<unsigned>(std::min<std::size_t>(n, 1u << 30)));
}
long long writeSome(int fd, const void* buffer, std::size_t n)
{
    return _write(fd, buffer, static_cast<unsigned>(std::min<std::size_t>(n, 1u << 30)));
}
bool rewind(int fd)
{
    return _lseeki64(fd, 0, SEEK_SET) == 0;
}
int flushToDisk(int fd)
{
    return _commit(fd);
}
int closeFile(int fd)
{
    return _close(fd);
}
using StatBuffer = struct _stat64;
int statFile(int fd, StatBuffer* st)
{
    return _fstat64(fd, st);
}
#else
using FileHandle = int;
constexpr int kBinary = 0;
// The open itself must not wait: a named pipe would wait for a writer forever.
// Pipes are then refused before any read; everything else blocks as usual.
int openFile(const std::filesystem::path& p, int flags, int mode = 0)
{
    int fd = ::open(p.c_str(), flags | O_CLOEXEC | O_NONBLOCK, mode);
    if (fd >= 0) {
        int status = ::fcntl(fd, F_GETFL);
        if (status != -1) {
            (void)::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
        }
    }
    return fd;
}
long long readSome(int fd, void* buffer, std::size_t n)
{
    return ::read(fd, buffer, n);
}
long long writeSome(int fd, const void* buffer, std::size_t n)
{
    return ::write(fd, buffer, n);
}
bool rewind(int fd)
{
    return ::lseek(fd, 0, SEEK_SET) == 0;
}
int flushToDisk(int fd)
{
    return ::fsync(fd);
}
int closeFile(int fd)
{
    return ::close(fd);
}
using StatBuffer = struct stat;
int statFile(int fd, StatBuffer* st)
{
    return ::fstat(fd, st);
}
#endif

Status failure(std::string_view gameName, std::string_view what, int code)
{
    return Status::failure(std::string(gameName) + " " + std::string(what) + ": " + DescribeSystemError(code));
}

// Reads until `limit` bytes or the end of the file, whichever comes first.
// `sizeHint` (the file's size, when known) is read into a buffer of exactly
// that size; the end is then confirmed with a small read, so a whole file
// costs one allocation and no copy.
Status readAll(FileHandle fd, std::string_view gameName, std::size_t limit, std::size_t sizeHint,
               std::vector<std::uint8_t>& out)
{
    out.clear();
    out.reserve(std::min(limit, sizeHint));
    constexpr std::size_t kChunk = 1 << 16;
    std::uint8_t probe[kChunk];
    while (out.size() < limit) {
        const std::size_t before = out.size();
        const bool roomLeft = out.capacity() > before;
        const std::size_t want = std::min(limit - before, roomLeft ? out.capacity() - before : kChunk);
        long long got = 0;
        if (roomLeft) {
            out.resize(before + want);
            got = readSome(fd, out.data() + before, want);
            out.resize(before + static_cast<std::size_t>(std::max(got, 0LL)));
        } else {
            got = readSome(fd, probe, want);
            if (got > 0) {
                out.insert(out.end(), probe, probe + got);
            }
        }
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return failure(gameName, "파일을 읽는 중 오류가 났습니다", errno);
        }
        if (got == 0) {
            break;
        }
    }
    return Status::success();
}

Status writeAll(FileHandle fd, std::string_view gameName, std::span<const std::uint8_t> bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        long long put = writeSome(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            return failure(gameName, "파일에 쓰는 중 오류가 났습니다", errno);
        }
        if (put == 0) {
            return failure(gameName, "파일에 쓰는 중 오류가 났습니다", ENOSPC);
        }
        done += static_cast<std::size_t>(put);
    }
    return Status::success();
}

bool isDirectory(const StatBuffer& st)
{
    return (st.st_mode & S_IFMT) == S_IFDIR;
}
bool isRegular(const StatBuffer& st)
{
    return (st.st_mode & S_IFMT) == S_IFREG;
}
#ifdef _WIN32
bool isPipe(const StatBuffer&)
{
    return false;
}
#else
bool isPipe(const StatBuffer& st)
{
    return S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode);
}
#endif

Status refusePipe(std::string_view gameName, std::string_view what)
{
    return Status::failure(std::string(gameName) + " " + std::string(what) + ": 파일이 아니라 파이프입니다.");
}

} // namespace

std::string DescribeSystemError(int code)
{
    switch (code) {
    case ENOENT:
        return "파일이나 폴더가 없습니다.";
    case EACCES:
    case EPERM:
        return "접근이 거부되었습니다. 권한이 없거나 다른 프로그램이 쓰고 있습니다.";
    case EROFS:
        return "읽기 전용 드라이브입니다.";
    case EISDIR:
        return "같은 이름의 폴더가 있습니다.";
    case ENOTDIR:
        return "경로의 일부가 폴더가 아닙니다.";
    // Creating a missing file finds a link whose target is gone.
    case EEXIST:
        return "같은 이름의 항목이 이미 있습니다. 가리키는 대상이 없는 링크인지 확인해 주세요.";
    case ELOOP:
        return "링크가 자기 자신을 가리키거나 너무 여러 번 이어집니다.";
    case ENOSPC:
        return "디스크 공간이 부족합니다.";
#ifdef EDQUOT
    case EDQUOT:
        return "디스크 할당량을 넘었습니다.";
#endif
    case EIO:
        return "입출력 오류입니다. 디스크나 장치를 확인해 주세요.";
    case EBUSY:
#ifdef ETXTBSY
    case ETXTBSY:
#endif
        return "다른 프로그램이 파일을 쓰고 있습니다.";
    case EMFILE:
    case ENFILE:
        return "열린 파일이 너무 많습니다.";
    case EFBIG:
        return "파일이 너무 큽니다.";
    default:
        break;
    }
    return std::string("시스템 오류 ") + std::to_string(code) + " (" + std::strerror(code) + ")";
}

ReadResult ReadFilePrefix(std::string_view gameName, std::size_t maxBytes)
{
    ReadResult result;
    std::optional<std::filesystem::path> path = ResolveGamePath(gameName);
    if (!path) {
        result.status = failure(gameName, "파일을 열 수 없습니다", ENOENT);
        return result;
    }
    // Read-only: reading must never create or change the file.
    FileHandle fd = openFile(*path, O_RDONLY | kBinary);
    if (fd < 0) {
        result.status = failure(gameName, "파일을 열 수 없습니다", errno);
        return result;
    }
    StatBuffer st{};
    if (statFile(fd, &st) != 0) {
        result.status = failure(gameName, "파일을 열 수 없습니다", errno);
    } else if (isDirectory(st)) {
        result.status = failure(gameName, "파일을 열 수 없습니다", EISDIR);
    } else if (isPipe(st)) {
        result.status = refusePipe(gameName, "파일을 열 수 없습니다");
    } else {
        std::size_t hint = isRegular(st) && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
        result.status = readAll(fd, gameName, maxBytes, hint, result.bytes);
    }
    closeFile(fd);
    if (!result.status) {
        result.bytes.clear();
    }
    return result;
}

WriteResult WriteFileInPlace(std::string_view gameName, std::span<const std::uint8_t> bytes,
                             const BeforeWriteCheck& check)
{
    WriteResult result;
    std::optional<std::filesystem::path> path = ResolveGamePath(gameName);
    if (!path) {
        result.status = failure(gameName, "파일을 저장할 수 없습니다", ENOENT);
        return result;
    }

#ifdef _WIN32
    // Said plainly, rather than the "access denied" the open would give.
    const DWORD attributes = GetFileAttributesW(path->c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
        !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        result.status = Status::failure(std::string(gameName) + " 파일을 저장할 수 없습니다: 읽기 전용 파일입니다.");
        return result;
    }
#endif

    // Never truncate: the bytes after the layout belong to the game.
    FileHandle fd = openFile(*path, O_RDWR | kBinary);
    if (fd < 0 && errno == ENOENT) {
        fd = openFile(*path, O_RDWR | O_CREAT | O_EXCL | kBinary, 0666);
        result.mode = WriteMode::Created;
    }
    if (fd < 0) {
        result.status = failure(gameName, "파일을 저장할 수 없습니다", errno);
        return result;
    }

    auto finish = [&](Status status) {
        if (status && closeFile(fd) != 0) {
            status = failure(gameName, "파일을 닫는 중 오류가 났습니다", errno);
        } else if (!status) {
            closeFile(fd);
        }
        // A file this save created holds the whole layout or is not left behind.
        if (!status && result.mode == WriteMode::Created) {
            std::error_code ec;
            std::filesystem::remove(*path, ec);
        }
        result.status = std::move(status);
        return result;
    };

    StatBuffer st{};
    if (statFile(fd, &st) != 0) {
        return finish(failure(gameName, "파일을 저장할 수 없습니다", errno));
    }
    if (isDirectory(st)) {
        return finish(failure(gameName, "파일을 저장할 수 없습니다", EISDIR));
    }
    if (isPipe(st)) {
        return finish(refusePipe(gameName, "파일을 저장할 수 없습니다"));
    }
#ifndef _WIN32
    // A file without any write permission is read-only for this editor too,
    // even for an administrator, as the read-only attribute is on Windows.
    if (isRegular(st) && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        return finish(Status::failure(std::string(gameName) + " 파일을 저장할 수 없습니다: 읽기 전용 파일입니다."));
    }
#endif

    // The bytes about to be overwritten: for the caller's check, and to put
    // back if the write fails part-way.
    std::vector<std::uint8_t> current;
    if (result.mode == WriteMode::InPlace) {
        Status read = readAll(fd, gameName, bytes.size(), bytes.size(), current);
        if (!read) {
            return finish(read);
        }
        if (check) {
            Status verdict = check(current);
            if (!verdict) {
                return finish(verdict);
            }
        }
        if (!rewind(fd)) {
            return finish(failure(gameName, "파일을 저장할 수 없습니다", errno));
        }
    }

    Status written = writeAll(fd, gameName, bytes);
    if (!written) {
        if (result.mode == WriteMode::InPlace && rewind(fd)) {
            (void)writeAll(fd, gameName, current);
        }
        return finish(written);
    }
    // Devices and some file systems cannot sync; only a real failure counts.
    if (flushToDisk(fd) != 0 && errno != EINVAL && errno != EROFS && errno != ENOTSUP) {
        return finish(failure(gameName, "파일을 디스크에 기록하지 못했습니다", errno));
    }
    return finish(Status::success());
}

} // namespace karben
