#include "fileio/FileWrite.h"

#include "fileio/ChunkWriter.h"
#include "fileio/FileMessages.h"
#include "fileio/GamePath.h"
#include "fileio/Journal.h"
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

// The ranges of a chunk where the file and the new bytes differ, a run of
// equal bytes shorter than this joined into its neighbours: fewer, longer
// journal entries and writes.
constexpr std::size_t kJoinGap = 32;

// What the comparison pass gathers besides its verdict: the ranges to
// write, each with its old bytes in the journal.
struct Changes {
    std::vector<os::ByteRange> ranges;
    Status journal; // the first failure to journal, kept until the verdict is known
};

void collectChanges(std::uint64_t at, std::span<const std::uint8_t> disk, std::span<const std::uint8_t> replacement,
                    SaveJournal& journal, Changes& changes)
{
    std::size_t k = 0;
    while (k < disk.size()) {
        while (k < disk.size() && disk[k] == replacement[k]) {
            ++k;
        }
        if (k == disk.size()) {
            break;
        }
        const std::size_t from = k;
        std::size_t lastDiffering = k;
        while (k < disk.size() && k - lastDiffering <= kJoinGap) {
            if (disk[k] != replacement[k]) {
                lastDiffering = k;
            }
            ++k;
        }
        const std::size_t length = lastDiffering + 1 - from;
        const std::uint64_t offset = at + from;
        if (!changes.ranges.empty() && changes.ranges.back().offset + changes.ranges.back().length == offset) {
            changes.ranges.back().length += length;
        } else {
            changes.ranges.push_back({offset, length});
        }
        if (changes.journal) {
            changes.journal = journal.add(offset, disk.subspan(from, length), replacement.subspan(from, length));
        }
        k = lastDiffering + 1;
    }
}

// The file's first loaded.size bytes against what the load read, one chunk
// at a time; on the way, where the new bytes differ from the file's, with the
// file's bytes there put in the journal.
OnDisk compareWithLoaded(os::File& file, std::string_view gameName, const WriteRequest& request,
                         std::span<std::uint8_t> chunk, std::span<std::uint8_t> scratch,
                         std::span<std::uint8_t> replacement, SaveJournal& journal, Changes& changes,
                         WriteResult& result)
{
    std::uint64_t& seen = result.foundSize;
    const LoadedBytes& loaded = request.loaded;
    ChunkComparison comparison(loaded, scratch);
    seen = 0;
    while (seen < loaded.size) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), loaded.size - seen));
        std::size_t got = 0;
        if (const int error = file.read(chunk.first(want), got); error != 0) {
            result.status = SystemFailure(gameName, kReadFailed, error);
            return OnDisk::OtherShape;
        }
        comparison.compare(chunk.first(got));
        request.bytes(seen, replacement.first(got));
        collectChanges(seen, chunk.first(got), replacement.first(got), journal, changes);
        seen += got;
        if (got < want) {
            break;
        }
    }
    result.status = Status::success();
    result.cutShort = comparison.cutShort();
    return comparison.verdict();
}

// The new bytes of every range, made in order a chunk at a time. Nothing at
// or after `changedUpTo` was changed, also when it fails.
Status writeRanges(os::File& file, std::string_view gameName, const std::vector<os::ByteRange>& ranges,
                   const ByteMaker& bytes, std::span<std::uint8_t> buffer, std::uint64_t& changedUpTo)
{
    changedUpTo = 0;
    for (const os::ByteRange& range : ranges) {
        if (const int error = file.seekTo(range.offset); error != 0) {
            return SystemFailure(gameName, kWriteFailed, error);
        }
        for (std::uint64_t done = 0; done < range.length;) {
            const std::span<std::uint8_t> piece =
                buffer.first(static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), range.length - done)));
            bytes(range.offset + done, piece);
            std::size_t put = 0;
            const int error = file.write(piece, put);
            changedUpTo = range.offset + done + put;
            if (error != 0) {
                return SystemFailure(gameName, kWriteFailed, error);
            }
            done += piece.size();
        }
    }
    return Status::success();
}

// Whether the name still leads to the file written: another program may
// have put a new file there meanwhile, which the save never reached.
Status checkStillThere(std::string_view gameName, const fs::path& path, const os::FileId& written)
{
    os::FileId now;
    if (os::IdentityOfPath(path, now) == 0 && now == written) {
        return Status::success();
    }
    return Status::failure(std::string(gameName) + " " + kCannotSave +
                           ": 저장하는 동안 다른 프로그램이 그 이름에 다른 파일을 두었습니다. 편집한 내용은 지금 " +
                           std::string(gameName) +
                           "에 저장되지 않았습니다. '다시 읽기'로 새 파일을 불러오거나, "
                           "다시 저장해 주세요.");
}

Status writeWithRollback(os::File& file, std::string_view gameName, const fs::path& path, const os::FileId& id,
                         const os::FileInfo& info, const WriteRequest& request, const Changes& changes,
                         SaveJournal& journal, std::span<std::uint8_t> buffer)
{
    SpaceReservation reservation;
    if (const int error = reservation.take(file, request.size, info); error != 0) {
        return SystemFailure(gameName, kCannotSave, error);
    }
    // The old bytes are on disk before the first new one.
    if (Status journaled = journal.commit(); !journaled) {
        reservation.giveBack(file);
        return journaled;
    }
    // How far the file has changed; after a failed flush that is all of it.
    std::uint64_t changedUpTo = 0;
    Status status = writeRanges(file, gameName, changes.ranges, request.bytes, buffer, changedUpTo);
    if (status) {
        if (const int error = file.flushToDisk(); error != 0) {
            status = SystemFailure(gameName, kFlushFailed, error);
        }
    }
    if (!status) {
        if (journal.putBack(file, changedUpTo)) {
            journal.remove();
        } else {
            // The journal stays: the next load puts the old bytes back.
            status.message += " 원래 내용을 모두 되돌리지는 못했습니다.";
        }
        reservation.giveBack(file);
        return status;
    }
    // The written file was swapped away: its journal is of no use to the
    // file now at the name, and nothing more is written.
    status = checkStillThere(gameName, path, id);
    journal.remove();
    if (!status) {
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
    os::FileId id;
    if (result.status = openExisting(gameName, path, file, info); !result.status) {
        return result;
    }
    if (const int error = file.identity(id); error != 0) {
        result.status = SystemFailure(gameName, kCannotSave, error);
        return result;
    }
    const ChunkBuffer chunk(request.size);
    const ChunkBuffer scratch(request.size);
    const ChunkBuffer replacement(request.size);
    SaveJournal journal(gameName, path, id, info.size);
    Changes changes;
    const OnDisk found = compareWithLoaded(file, gameName, request, chunk.span(), scratch.span(), replacement.span(),
                                           journal, changes, result);
    if (!result.status) {
        return result;
    }
    result.found = found;
    if (result.found == OnDisk::OtherShape || (result.found == OnDisk::OtherBytes && !request.overwriteOtherBytes)) {
        result.status = Status::failure(QuotedFileName(gameName) + " " + kCannotSave +
                                        ": 불러온 뒤에 다른 프로그램이 파일을 바꿨습니다.");
        return result;
    }
    if (!changes.journal) {
        result.status = changes.journal;
        return result;
    }
    if (request.keepVersion && !changes.ranges.empty()) {
        if (result.status = request.keepVersion(file, path); !result.status) {
            result.versionFailed = true;
            return result;
        }
    }
    result.status = writeWithRollback(file, gameName, path, id, info, request, changes, journal, chunk.span());
    return result;
}

} // namespace

WriteResult RewriteOrCreateFile(std::string_view gameName, const WriteRequest& request)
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
    RemoveLeftoverTemporaries(*path);
    switch (lookAt(gameName, *path, result.status)) {
    case Target::Refused:
        return result;
    case Target::Missing:
        result.writtenAs = WrittenAs::NewFile;
        result.status = WriteNewFile(gameName, *path, request.size, request.bytes, result.notice);
        return result;
    case Target::Existing:
        break;
    }
    return rewriteInPlace(gameName, *path, request);
}

Status RecoverFromUnfinishedSave(std::string_view gameName, std::string& notice)
{
    notice.clear();
    if (const std::optional<fs::path> path = ResolveGamePath(gameName)) {
        RemoveLeftoverTemporaries(*path);
    }
    return RestoreUnfinishedSave(gameName, notice);
}

} // namespace karben
