#include "fileio/FileWrite.h"

#include "fileio/ChunkIo.h"
#include "fileio/FileMessages.h"
#include "fileio/GamePath.h"
#include "fileio/NewFile.h"
#include "fileio/Reservation.h"
#include "textconv/QuotedText.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace karben {

namespace fs = std::filesystem;

namespace {

enum class Target { Existing, Missing, Refused };

// What the name holds, looked at before anything is opened: opening a
// device can already do something.
Target lookAt(std::string_view gameName, const fs::path& path, Status& refusal)
{
    os::FileInfo info;
    const int error = os::StatPath(path, info);
    if (error == ENOENT && !os::IsDanglingLink(path)) {
        return Target::Missing;
    }
    if (error != 0) {
        // A link whose target is gone: creating the file would create the
        // target somewhere else.
        refusal = SystemFailure(gameName, kCannotSave, error == ENOENT ? EEXIST : error);
    } else if (info.kind != os::FileKind::Regular) {
        refusal = NotAFile(gameName, kCannotSave, info.kind);
    } else if (info.readOnly) {
        refusal = ReadOnlyFile(gameName);
    } else {
        return Target::Existing;
    }
    return Target::Refused;
}

// Opened for rewriting, and looked at again in case the name changed hands.
Status openExisting(std::string_view gameName, const fs::path& path, os::File& file, os::FileInfo& info)
{
    int error = file.openForRewrite(path);
    if (error == 0) {
        error = file.info(info);
    }
    if (error != 0) {
        return SystemFailure(gameName, kCannotSave, error);
    }
    if (info.kind != os::FileKind::Regular) {
        return NotAFile(gameName, kCannotSave, info.kind);
    }
    return Status::success();
}

// The file's first loaded.size bytes against what the load read, one chunk
// at a time.
OnDisk compareWithLoaded(os::File& file, std::string_view gameName, const LoadedBytes& loaded,
                         std::span<std::uint8_t> chunk, std::span<std::uint8_t> scratch, Status& status)
{
    ChunkComparison comparison(loaded, scratch);
    std::uint64_t seen = 0;
    while (seen < loaded.size) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), loaded.size - seen));
        std::size_t got = 0;
        if (const int error = file.read(chunk.first(want), got); error != 0) {
            status = SystemFailure(gameName, kReadFailed, error);
            return OnDisk::OtherShape;
        }
        comparison.compare(chunk.first(got));
        seen += got;
        if (got < want) {
            break;
        }
    }
    status = Status::success();
    return comparison.verdict();
}

// What another program wrote, kept whole, to put back if the write over it
// fails: only when the player chose to write over it.
Status copyCurrentBytes(os::File& file, std::string_view gameName, std::uint64_t size, std::vector<std::uint8_t>& out)
{
    out.resize(static_cast<std::size_t>(size));
    std::size_t got = 0;
    int error = file.seekTo(0);
    if (error == 0) {
        error = file.read(out, got);
    }
    if (error == 0 && got < size) {
        error = EIO; // it was there a moment ago
    }
    return error == 0 ? Status::success() : SystemFailure(gameName, kReadFailed, error);
}

// The old bytes over the first `upTo` bytes again, flushed; false when they
// could not all be put back.
bool putBack(os::File& file, std::string_view gameName, std::uint64_t upTo, const ByteMaker& old,
             std::span<std::uint8_t> buffer)
{
    std::uint64_t done = 0;
    return WriteChunks(file, gameName, upTo, old, buffer, done).ok && file.flushToDisk() == 0;
}

Status writeWithRollback(os::File& file, std::string_view gameName, const os::FileInfo& info,
                         const WriteRequest& request, const ByteMaker& old, std::span<std::uint8_t> buffer)
{
    SpaceReservation reservation;
    if (const int error = reservation.take(file, request.size, info); error != 0) {
        return SystemFailure(gameName, kCannotSave, error);
    }
    // How far the file has changed; after a failed flush that is all of it.
    std::uint64_t changed = 0;
    Status status = WriteChunks(file, gameName, request.size, request.bytes, buffer, changed);
    if (status) {
        if (const int error = file.flushToDisk(); error != 0) {
            status = SystemFailure(gameName, kFlushFailed, error);
        }
    }
    if (!status) {
        if (!putBack(file, gameName, changed, old, buffer)) {
            status.message += " 원래 내용을 모두 되돌리지는 못했습니다.";
        }
        reservation.giveBack(file);
        return status;
    }
    if (const int error = file.close(); error != 0) {
        return SystemFailure(gameName, kCloseFailed, error);
    }
    return Status::success();
}

WriteResult rewriteInPlace(std::string_view gameName, const fs::path& path, const WriteRequest& request)
{
    WriteResult result;
    os::File file;
    os::FileInfo info;
    if (result.status = openExisting(gameName, path, file, info); !result.status) {
        return result;
    }
    const ChunkBuffer chunk(request.size);
    const ChunkBuffer scratch(request.size);
    const OnDisk found = compareWithLoaded(file, gameName, request.loaded, chunk.span(), scratch.span(), result.status);
    if (!result.status) {
        return result;
    }
    result.found = found;
    if (result.found == OnDisk::OtherShape || (result.found == OnDisk::OtherBytes && !request.overwriteOtherBytes)) {
        result.status = Status::failure(QuotedFileName(gameName) + " " + kCannotSave +
                                        ": 불러온 뒤에 다른 프로그램이 파일을 바꿨습니다.");
        return result;
    }

    // Once the file is known to hold what was loaded, a rollback writes that
    // back from the model and needs no copy.
    ByteMaker old = request.loaded.bytes;
    std::vector<std::uint8_t> theirs;
    if (result.found == OnDisk::OtherBytes) {
        if (result.status = copyCurrentBytes(file, gameName, request.size, theirs); !result.status) {
            return result;
        }
        old = [&theirs](std::uint64_t offset, std::span<std::uint8_t> out) {
            std::memcpy(out.data(), theirs.data() + offset, out.size());
        };
    }
    result.status = writeWithRollback(file, gameName, info, request, old, chunk.span());
    return result;
}

} // namespace

WriteResult WriteFileInPlace(std::string_view gameName, const WriteRequest& request)
{
    WriteResult result;
    if (request.loaded.size != request.size) {
        result.status = Status::failure(QuotedFileName(gameName) + " " + kCannotSave +
                                        ": 저장할 내용과 불러온 내용의 길이가 다릅니다.");
        return result;
    }
    const std::optional<fs::path> path = ResolveGamePath(gameName);
    if (!path) {
        result.status = SystemFailure(gameName, kCannotSave, ENOENT);
        return result;
    }
    switch (lookAt(gameName, *path, result.status)) {
    case Target::Refused:
        return result;
    case Target::Missing:
        result.writtenAs = WrittenAs::NewFile;
        result.status = WriteNewFile(gameName, *path, request.size, request.bytes);
        return result;
    case Target::Existing:
        break;
    }
    return rewriteInPlace(gameName, *path, request);
}

} // namespace karben
