#pragma once

// The system calls under the file layer, one set for POSIX and one for
// Windows. Every call returns 0 or an errno value; none waits on a pipe.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace karben::os {

enum class FileKind { Regular, Folder, Pipe, Socket, Device, Other };

struct FileInfo {
    FileKind kind = FileKind::Other;
    std::uint64_t size = 0;
    std::uint64_t blockSize = 4096;
    // No write permission for anyone (POSIX), or the read-only attribute (Windows).
    bool readOnly = false;
};

struct ByteRange {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
};

// Which file a name or an open file is: device and inode on POSIX, with the
// birth time where the system gives one (an inode number is reused once a file
// is deleted); volume and file id on Windows, whose ids are not reused.
struct FileId {
    std::uint64_t device = 0;
    std::uint64_t file = 0;
    std::uint64_t birth = 0;
    bool operator==(const FileId&) const = default;
};

#ifdef _WIN32
// A path as the Windows calls take it: one whose full form is 260 characters
// or more in the "\\?\" form, which has no such limit even where the
// system's long-path switch is off; any other as it is.
[[nodiscard]] std::wstring SystemPath(const std::filesystem::path& path);
#endif

// Follows links, as opening the path would.
[[nodiscard]] int StatPath(const std::filesystem::path& path, FileInfo& info);
// The name exists, as a link whose target does not.
[[nodiscard]] bool IsDanglingLink(const std::filesystem::path& path);
// Follows links, as opening the path would.
[[nodiscard]] int IdentityOfPath(const std::filesystem::path& path, FileId& id);

// An open file, closed when it goes out of scope (close() to see the error).
class File {
public:
    File() = default;
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    [[nodiscard]] int openForReading(const std::filesystem::path& path);
    // Reading and writing; never creates and never truncates.
    [[nodiscard]] int openForRewrite(const std::filesystem::path& path);
    // A new, empty file; EEXIST when the name is taken, links included.
    [[nodiscard]] int createNew(const std::filesystem::path& path);
    // The same, readable and writable by its owner only.
    [[nodiscard]] int createOwnerOnly(const std::filesystem::path& path);

    [[nodiscard]] int info(FileInfo& out) const;
    [[nodiscard]] int identity(FileId& out) const;
    // Fills `out` from the current position; fewer bytes only at the end.
    [[nodiscard]] int read(std::span<std::uint8_t> out, std::size_t& got);
    // `done` bytes were written when it fails.
    [[nodiscard]] int write(std::span<const std::uint8_t> bytes, std::size_t& done);
    [[nodiscard]] int seekTo(std::uint64_t offset);
    [[nodiscard]] int flushToDisk();
    // An advisory lock of the whole file, held until it is closed (POSIX), or
    // of one byte far past its end (Windows, where locks stop reads). EAGAIN
    // when another open file holds it.
    [[nodiscard]] int tryLock();
    [[nodiscard]] int close();

    // The unallocated ranges before `end`; none where the system cannot tell.
    // Moves the position.
    [[nodiscard]] std::vector<ByteRange> holesBefore(std::uint64_t end) const;
    // Allocates without changing a byte; ENOTSUP where the system cannot.
    [[nodiscard]] int reserve(const ByteRange& range);
    // Frees the allocation; the range reads as zeros afterwards.
    [[nodiscard]] int punchHole(const ByteRange& range);

private:
    int m_fd = -1;
};

// Never replaces: EEXIST when `to` exists, as on Windows. ENOTSUP when the
// file system can do it neither with a flag nor with a hard link (exFAT, FAT).
[[nodiscard]] int RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);
// Replaces `to` if it exists, in one step: the name holds the old file or
// the new one.
[[nodiscard]] int RenameReplacing(const std::filesystem::path& from, const std::filesystem::path& to);
// Makes a rename in the folder last through a power cut (nothing to do on Windows).
[[nodiscard]] int SyncFolder(const std::filesystem::path& folder);
void RemoveQuietly(const std::filesystem::path& path);
[[nodiscard]] unsigned long ProcessId();
// No process has this id now. A reused id only keeps a leftover longer.
[[nodiscard]] bool ProcessIsGone(unsigned long id);

// For tests: the calls below answer with these errno values instead of
// asking the system (0: ask the system).
struct InjectedErrors {
    int renameFlag = 0; // the rename that never replaces
    int hardLink = 0;   // its fallback on file systems without the flag
    int syncFolder = 0;
};
InjectedErrors& TestErrors();

} // namespace karben::os
