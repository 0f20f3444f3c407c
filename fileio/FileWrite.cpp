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
#include <mutex>
#include <set>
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
    Digest before;  // the whole file as it is
    Digest after;   // the whole file as the save means to leave it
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

// One save in place, from the open to the close: what its steps share.
struct InPlace {
    std::string_view gameName;
    const fs::path& path;
    const WriteRequest& request;
    os::File& file;
    const os::FileInfo& info;
    const os::FileId& id;
    SaveJournal& journal;
    Changes& changes;
};

// The file's first loaded.size bytes against what the load read, one chunk
// at a time; on the way, where the new bytes differ from the file's, with the
// file's bytes there put in the journal.
OnDisk compareWithLoaded(const InPlace& save, std::span<std::uint8_t> chunk, std::span<std::uint8_t> scratch,
                         std::span<std::uint8_t> replacement, WriteResult& result)
{
    std::uint64_t& seen = result.foundSize;
    const LoadedBytes& loaded = save.request.loaded;
    ChunkComparison comparison(loaded, scratch);
    seen = 0;
    while (seen < loaded.size) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), loaded.size - seen));
        std::size_t got = 0;
        if (const int error = save.file.read(chunk.first(want), got); error != 0) {
            result.status = SystemFailure(save.gameName, kReadFailed, error);
            return OnDisk::OtherShape;
        }
        comparison.compare(chunk.first(got));
        save.request.bytes(seen, replacement.first(got));
        collectChanges(seen, chunk.first(got), replacement.first(got), save.journal, save.changes);
        save.changes.before.add(chunk.first(got));
        save.changes.after.add(replacement.first(got));
        seen += got;
        if (got < want) {
            break;
        }
    }
    result.status = Status::success();
    result.cutShort = comparison.cutShort();
    return comparison.verdict();
}

// The bytes after the layout, up to `size`, into both digests: the save
// leaves them as they are.
int digestTail(os::File& file, std::uint64_t from, std::uint64_t size, std::span<std::uint8_t> chunk, Changes& changes)
{
    while (from < size) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), size - from));
        std::size_t got = 0;
        if (const int error = file.read(chunk.first(want), got); error != 0) {
            return error;
        }
        if (got == 0) {
            return EAGAIN; // shorter than a moment ago: another program at work
        }
        changes.before.add(chunk.first(got));
        changes.after.add(chunk.first(got));
        from += got;
    }
    return 0;
}

enum class StillThere { Yes, No, CannotTell };

// Whether the name still leads to the file written: another program may
// have put a new file there meanwhile, which the save never reached.
StillThere stillThere(const fs::path& path, const os::FileId& written, int& error)
{
    os::FileId now;
    error = os::IdentityOfPath(path, now);
    if (error == 0) {
        return now == written ? StillThere::Yes : StillThere::No;
    }
    return error == ENOENT || error == ENOTDIR ? StillThere::No : StillThere::CannotTell;
}

Status notThere(std::string_view gameName)
{
    return Status::failure(QuotedFileName(gameName) + " " + kCannotSave +
                               ": 저장하는 동안 다른 프로그램이 그 이름에 다른 파일을 두었습니다. 편집한 내용은 지금 " +
                               QuotedFileName(gameName) +
                               "에 저장되지 않았습니다. '다시 읽기'로 새 파일을 불러오거나, "
                               "다시 저장해 주세요.",
                           StatusKind::CannotWrite);
}

Status changedDuringTheSave(std::string_view gameName, std::string_view whatWasDone)
{
    return Status::failure(QuotedFileName(gameName) + " " + kCannotSave +
                               ": 저장하는 동안 다른 프로그램이 파일을 바꿨습니다. " + std::string(whatWasDone) +
                               " 편집한 내용은 저장되지 않았습니다.",
                           StatusKind::ChangedOnDisk);
}

// The saved file holds the new bytes; a check after them failed.
std::string uncheckedNotice(std::string_view gameName, std::string_view check, int error)
{
    return QuotedFileName(gameName) + ": 저장했습니다. 다만 그 뒤의 확인(" + std::string(check) +
        ")을 하지 못했습니다: " + DescribeSystemError(error);
}

// Whether the ranges still hold the old bytes the journal keeps: another
// program may have written there while the file was compared.
int rangesStillOld(os::File& file, const std::vector<os::ByteRange>& ranges, std::uint64_t oldSum,
                   std::span<std::uint8_t> buffer, bool& same)
{
    Checksum now;
    for (const os::ByteRange& range : ranges) {
        if (const int error = file.seekTo(range.offset); error != 0) {
            return error;
        }
        for (std::uint64_t done = 0; done < range.length;) {
            const std::span<std::uint8_t> piece =
                buffer.first(static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), range.length - done)));
            std::size_t got = 0;
            if (const int error = file.read(piece, got); error != 0) {
                return error;
            }
            if (got == 0) {
                return EIO; // the file ends before a range it held a moment ago
            }
            now.add(piece.first(got));
            done += got;
        }
    }
    same = now.value() == oldSum;
    return 0;
}

// The whole file, read back from its first byte, against what the save
// meant to leave, `size` bytes. A file that reads shorter than it is tells
// nothing: EIO.
int holdsWhatWasMeant(os::File& file, const Digest::Value& meant, std::uint64_t size, std::span<std::uint8_t> buffer,
                      bool& same)
{
    if (const int error = file.seekTo(0); error != 0) {
        return error;
    }
    Digest now;
    std::uint64_t seen = 0;
    while (true) {
        std::size_t got = 0;
        if (const int error = file.read(buffer, got); error != 0) {
            return error;
        }
        if (got == 0) {
            break;
        }
        now.add(buffer.first(got));
        seen += got;
    }
    os::FileInfo info;
    if (const int error = file.info(info); seen < size && (error != 0 || info.size > seen)) {
        return EIO;
    }
    same = now.value() == meant;
    return 0;
}

Status writeWithRollback(const InPlace& save, std::span<std::uint8_t> buffer, std::string& notice)
{
    SpaceReservation reservation;
    if (const int error = reservation.take(save.file, save.request.size, save.info); error != 0) {
        return SystemFailure(save.gameName, kCannotSave, error);
    }
    // The old bytes are on disk before the first new one.
    if (Status journaled = save.journal.commit(save.changes.before.value()); !journaled) {
        reservation.giveBack(save.file);
        return journaled;
    }
    bool untouched = true;
    Status checked = Status::success();
    if (const int error = rangesStillOld(save.file, save.changes.ranges, save.journal.oldSum(), buffer, untouched);
        error != 0) {
        checked = SystemFailure(save.gameName, kReadFailed, error);
    } else if (!untouched) {
        checked = changedDuringTheSave(save.gameName, "아무것도 쓰지 않았습니다.");
    }
    if (!checked) {
        save.journal.remove();
        reservation.giveBack(save.file);
        return checked;
    }
    // How far the file has changed; after a failed flush that is all of it.
    ChunkWrite written = WriteRanges(save.file, save.gameName, save.changes.ranges, save.request.bytes, buffer);
    const std::uint64_t changedUpTo = written.changedUpTo;
    Status status = std::move(written.status);
    if (status) {
        if (const int error = save.file.flushToDisk(); error != 0) {
            status = SystemFailure(save.gameName, kFlushFailed, error);
        }
    }
    if (!status) {
        if (save.journal.putBack(save.file, changedUpTo)) {
            save.journal.remove();
        } else {
            // The journal stays: the next load puts the old bytes back.
            status.message += " 원래 내용을 모두 되돌리지는 못했습니다.";
        }
        reservation.giveBack(save.file);
        return status;
    }
    // From here the file holds the new bytes on disk: whatever fails now,
    // the result says what the file holds.
    int error = 0;
    switch (stillThere(save.path, save.id, error)) {
    case StillThere::No:
        // The written file was swapped away: its journal is of no use to the
        // file now at the name, and nothing more is written.
        save.journal.remove();
        return notThere(save.gameName);
    case StillThere::CannotTell:
        notice = uncheckedNotice(save.gameName, "이름이 아직 그 파일인지", error);
        break;
    case StillThere::Yes:
        break;
    }
    bool asMeant = true;
    if (error = holdsWhatWasMeant(save.file, save.changes.after.value(), save.info.size, buffer, asMeant); error != 0) {
        notice = uncheckedNotice(save.gameName, "파일 전체를 다시 읽기", error);
    } else if (!asMeant) {
        // Bytes this save did not write: the file is put back to what the
        // other program left, never left as a mixture of the two.
        if (save.journal.putBack(save.file, ~std::uint64_t{0})) {
            save.journal.remove();
            return changedDuringTheSave(save.gameName, "이 저장이 쓴 부분은 되돌렸습니다.");
        }
        return changedDuringTheSave(save.gameName, "이 저장이 쓴 부분을 되돌리지 못했습니다.");
    }
    save.journal.remove();
    RemoveKeptJournals(save.id);
    if (error = save.file.close(); error != 0) {
        notice = uncheckedNotice(save.gameName, "파일 닫기", error);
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
    const InPlace save{gameName, path, request, file, info, id, journal, changes};
    const OnDisk found = compareWithLoaded(save, chunk.span(), scratch.span(), replacement.span(), result);
    if (!result.status) {
        return result;
    }
    result.found = found;
    // Another file under the name, even one with the same bytes, is not the
    // file that was loaded.
    if (result.found == OnDisk::AsLoaded && request.loadedFile && !(*request.loadedFile == id)) {
        result.found = OnDisk::OtherBytes;
    }
    if (result.found == OnDisk::OtherShape || (result.found == OnDisk::OtherBytes && !request.overwriteOtherBytes)) {
        result.status = Status::failure(QuotedFileName(gameName) + " " + kCannotSave +
                                        ": 불러온 뒤에 다른 프로그램이 파일을 바꿨습니다.");
        return result;
    }
    if (!changes.journal) {
        result.status = changes.journal;
        return result;
    }
    if (const int error = digestTail(file, request.size, info.size, chunk.span(), changes); error != 0) {
        result.status = error == EAGAIN ? changedDuringTheSave(gameName, "아무것도 쓰지 않았습니다.")
                                        : SystemFailure(gameName, kReadFailed, error);
        return result;
    }
    // The comparison has decided to write: nothing of the file is written
    // yet, and the journal, made during the comparison, is not yet marked
    // ready to apply. The file as it is now is kept as a version first.
    if (request.keepVersion && !changes.ranges.empty()) {
        if (result.status = request.keepVersion(file, path); !result.status) {
            result.versionFailed = true;
            return result;
        }
    }
    result.status = writeWithRollback(save, chunk.span(), result.notice);
    result.file = id;
    return result;
}

// The first load from this file's folder in this run: the leftovers of a
// killed save are looked for once per folder, not once per file (a check of
// thousands of saves in one folder would list it thousands of times). A save
// looks again before it writes.
bool firstLookIn(const fs::path& path)
{
    static std::mutex guard;
    static std::set<fs::path> folders;
    std::error_code ec;
    fs::path folder = fs::absolute(path, ec).parent_path();
    const std::lock_guard<std::mutex> held(guard);
    return ec || folders.insert(std::move(folder)).second;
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
        if (result.status && os::IdentityOfPath(*path, result.file) != 0) {
            result.file = {};
        }
        return result;
    case Target::Existing:
        break;
    }
    return rewriteInPlace(gameName, *path, request);
}

Status RecoverBeforeLoad(std::string_view gameName, std::string& notice)
{
    notice.clear();
    if (const std::optional<fs::path> path = ResolveGamePath(gameName); path && firstLookIn(*path)) {
        RemoveLeftoverTemporaries(*path);
    }
    return ApplyJournalOfFile(gameName, notice);
}

} // namespace karben
