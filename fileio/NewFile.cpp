#include "fileio/NewFile.h"

#include "fileio/ChunkWriter.h"
#include "fileio/FileMessages.h"
#include "fileio/GamePath.h"
#include "fileio/Reservation.h"
#include "textconv/QuotedText.h"

#include <atomic>
#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

namespace karben {

namespace fs = std::filesystem;

namespace {

constexpr char kTemporaryEnd[] = ".tmp";

// UTF-8 throughout: on Windows a plain string() is the ANSI code page, which
// cannot hold every name (and throws for one it cannot).
std::string temporaryPrefix(const fs::path& path)
{
    // Appended, not "." + ...: GCC 12 warns falsely on that at -O2.
    std::string prefix = ".";
    prefix.append(PathToUtf8(path.filename())).append(".");
    return prefix;
}

// The process id in a temporary name made by createTemporary, or 0.
unsigned long processOfTemporary(const std::string& name, const std::string& prefix)
{
    const std::string_view end = kTemporaryEnd;
    if (name.size() <= prefix.size() + end.size() || !name.starts_with(prefix) || !name.ends_with(end)) {
        return 0;
    }
    const std::string_view middle =
        std::string_view(name).substr(prefix.size(), name.size() - prefix.size() - end.size());
    const std::size_t dash = middle.find('-');
    const auto digits = [](std::string_view text) {
        return !text.empty() && text.size() <= 10 && text.find_first_not_of("0123456789") == std::string_view::npos;
    };
    if (dash == std::string_view::npos || !digits(middle.substr(0, dash)) || !digits(middle.substr(dash + 1))) {
        return 0;
    }
    return std::stoul(std::string(middle.substr(0, dash)));
}

// A refusal to create a file in the folder is the folder's: name it.
Status cannotCreateIn(std::string_view gameName, const fs::path& path, int error)
{
    if (error != EACCES && error != EPERM && error != EROFS) {
        return SystemFailure(gameName, kCannotSave, error);
    }
    std::error_code ec;
    const fs::path folder = fs::absolute(path, ec).parent_path();
    const std::u8string name = folder.u8string();
    const std::string why = error == EROFS ? "가 읽기 전용 드라이브에 있습니다." : "에 파일을 만들 권한이 없습니다.";
    return Status::failure(QuotedFileName(gameName) + " " + kCannotSave + ": 파일을 다시 만들 폴더(" +
                           std::string(name.begin(), name.end()) + ")" + why);
}

// Reserved, written and flushed; the file is closed on success.
Status writeWhole(os::File& file, std::string_view gameName, std::uint64_t size, const ByteMaker& bytes)
{
    SpaceReservation reservation;
    if (const int error = reservation.take(file, size, os::FileInfo{}); error != 0) {
        return SystemFailure(gameName, kCannotSave, error);
    }
    const ChunkBuffer buffer(size);
    std::uint64_t done = 0;
    if (Status written = WriteChunks(file, gameName, size, bytes, buffer.span(), done); !written) {
        return written;
    }
    if (const int error = file.flushToDisk(); error != 0) {
        return SystemFailure(gameName, kFlushFailed, error);
    }
    if (const int error = file.close(); error != 0) {
        return SystemFailure(gameName, kCloseFailed, error);
    }
    return Status::success();
}

// A file system that can neither rename without replacing nor link (exFAT,
// FAT): the final name is created exclusively, so nothing that took it
// meanwhile is replaced, and written in full. A crash part-way can leave a
// short file there; it is refused as cut short when loaded, never taken for
// a save, and the name held nothing before.
Status writeUnderFinalName(std::string_view gameName, const fs::path& path, std::uint64_t size, const ByteMaker& bytes)
{
    os::File file;
    if (const int error = file.createNew(path); error != 0) {
        return SystemFailure(gameName, kCannotSave, error);
    }
    Status status = writeWhole(file, gameName, size, bytes);
    if (!status) {
        (void)file.close();
        os::RemoveQuietly(path);
    }
    return status;
}

} // namespace

int CreateTemporaryBeside(const fs::path& path, os::File& file, fs::path& temporary)
{
    static std::atomic<unsigned> counter{0};
    int error = EEXIST;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        // Appended piece by piece: GCC 12 warns falsely on a chain of + here.
        std::string name = temporaryPrefix(path);
        name.append(std::to_string(os::ProcessId()));
        name.append("-").append(std::to_string(++counter)).append(kTemporaryEnd);
        temporary = path.parent_path() / PathFromUtf8(name);
        error = file.createNew(temporary);
    }
    return error;
}

Status WriteNewFile(std::string_view gameName, const fs::path& path, std::uint64_t size, const ByteMaker& bytes,
                    std::string& notice)
{
    notice.clear();
    os::File file;
    fs::path temporary;
    if (const int error = CreateTemporaryBeside(path, file, temporary); error != 0) {
        return cannotCreateIn(gameName, path, error);
    }
    Status status = writeWhole(file, gameName, size, bytes);
    if (status) {
        if (const int error = os::RenameNoReplace(temporary, path); error == ENOTSUP) {
            os::RemoveQuietly(temporary);
            status = writeUnderFinalName(gameName, path, size, bytes);
        } else if (error != 0) {
            status = SystemFailure(gameName, kCannotSave, error);
        }
    }
    if (!status) {
        (void)file.close();
        os::RemoveQuietly(temporary);
        return status;
    }
    // The name itself must reach the disk too. The bytes are in place under
    // it already, so the save counts as done, and the player is told.
    if (const int error = os::SyncFolder(path.parent_path()); error != 0) {
        notice = QuotedFileName(gameName) +
            " 파일은 저장했지만, 폴더의 기록을 디스크에 반영하지 못했습니다: " + DescribeSystemError(error) +
            " 곧바로 전원이 꺼지면 새로 만든 파일이 사라질 수 있습니다.";
    }
    return Status::success();
}

void RemoveLeftoverTemporaries(const fs::path& path)
{
    const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    const std::string prefix = temporaryPrefix(path);
    std::error_code ec;
    std::vector<fs::path> leftovers;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const unsigned long process = processOfTemporary(PathToUtf8(it->path().filename()), prefix);
        if (process != 0 && process != os::ProcessId() && it->symlink_status(ec).type() == fs::file_type::regular &&
            os::ProcessIsGone(process)) {
            leftovers.push_back(it->path());
        }
    }
    for (const fs::path& leftover : leftovers) {
        os::RemoveQuietly(leftover);
    }
}

} // namespace karben
