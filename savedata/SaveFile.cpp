#include "savedata/SaveFile.h"

#include "fileio/ChunkWriter.h"
#include "fileio/FileMessages.h"
#include "fileio/FileRead.h"
#include "fileio/FileWrite.h"
#include "fileio/GamePath.h"
#include "fileio/VirtualStore.h"
#include "savedata/LayoutStream.h"
#include "savedata/SaveFormat.h"
#include "textconv/QuotedText.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace karben {

namespace {

constexpr std::uint64_t kMaxLayoutSize = kMaxSaveSize;

// What a killed save left in `file` is put back before it is read; a file
// whose old bytes could not be put back is not read.
Status recoverFirst(std::string_view file, std::string& notice)
{
    if (Status recovered = RecoverBeforeLoad(file, notice); !recovered) {
        return WithKind(std::move(recovered), StatusKind::CannotWrite);
    }
    return Status::success();
}

// Parsed as it is read, into one buffer of at most a chunk: the file and the
// model are never both in memory whole. Bytes refused are "not a save"; a
// failed read is "cannot read".
ParseResult parseFile(FileReader& file, std::string_view fileName)
{
    const ChunkBuffer buffer(std::max<std::uint64_t>(file.size(), 2 * layout::kHeaderSize));
    bool readFailed = false;
    ChunkReader in(file.size(), buffer.span(), [&file, &readFailed](std::span<std::uint8_t> into, std::size_t& got) {
        Status read = file.read(into, got);
        readFailed = readFailed || !read;
        return read;
    });
    ParseResult parsed = ParseSaveStream(in, fileName, kMaxLayoutSize);
    parsed.status = WithKind(std::move(parsed.status), readFailed ? StatusKind::CannotRead : StatusKind::NotASave);
    return parsed;
}

// `overwritable`: the file has the loaded shape, so the player may write over it.
WriteStepResult refused(std::string text, StatusKind kind, bool overwritable = false)
{
    WriteStepResult result;
    result.status.ok = false;
    result.status.message = std::move(text);
    result.status.kind = kind;
    result.changedOnDisk = overwritable;
    return result;
}

// Another program wrote during the save: ChangedOnDisk as it came.
WriteStepResult writeFailed(const Status& status)
{
    WriteStepResult result;
    result.status = status.kind == StatusKind::ChangedOnDisk ? status : WithKind(status, StatusKind::CannotWrite);
    return result;
}

} // namespace

ReadStepResult ReadSaveStep(std::string_view currentFile, SaveGame& saveGame, std::int32_t& previousItemCount)
{
    ReadStepResult result;
    if (Status recovered = recoverFirst(currentFile, result.notice); !recovered) {
        result.status = std::move(recovered);
        return result;
    }
    Status opened;
    FileReader file = FileReader::open(currentFile, opened);
    // Which file this is, for the save to write only into it.
    os::FileId id;
    if (const int error = opened ? file.identity(id) : 0; error != 0) {
        opened = SystemFailure(currentFile, kCannotOpen, error);
    }
    if (!opened) {
        result.status = WithKind(std::move(opened), StatusKind::CannotRead);
        return result;
    }
    // Parsed into a new model; the current one is replaced only on success.
    ParseResult parsed = parseFile(file, currentFile);
    if (!parsed.status) {
        result.status = std::move(parsed.status);
        return result;
    }
    previousItemCount = saveGame.ItemCount;
    saveGame = std::move(parsed.game);
    result.file = id;
    return result;
}

WholeReadResult ReadWholeSave(std::string_view file, std::string_view shownName)
{
    WholeReadResult result;
    const auto fail = [&result](Status status) {
        result.status = std::move(status);
        return std::move(result);
    };
    if (Status recovered = recoverFirst(file, result.notice); !recovered) {
        return fail(std::move(recovered));
    }
    const auto tooLarge = [&] {
        result.tooLarge = true;
        return Status::failure(std::string(shownName) + ": 파일이 너무 커서 세이브 파일로 읽지 않았습니다",
                               StatusKind::NotASave);
    };
    // Told by its size before a byte is read: a huge or sparse file would
    // otherwise be read up to the limit first.
    const std::filesystem::path path = PathFromUtf8(std::string(file));
    if (os::FileInfo info;
        os::StatPath(path, info) == 0 && info.kind == os::FileKind::Regular && info.size >= kMaxSaveSize) {
        return fail(tooLarge());
    }
    if (os::FileId id; os::IdentityOfPath(path, id) == 0) {
        result.file = id;
    }
    ReadResult read = ReadFilePrefix(file, static_cast<std::size_t>(kMaxSaveSize));
    if (!read.status) {
        return fail(WithKind(read.status, StatusKind::CannotRead));
    }
    if (read.bytes.size() >= kMaxSaveSize) {
        return fail(tooLarge());
    }
    ParseResult parsed = ParseSaveGame(read.bytes, shownName);
    if (!parsed.status) {
        return fail(WithKind(parsed.status, StatusKind::NotASave));
    }
    result.bytes = std::move(read.bytes);
    result.game = std::move(parsed.game);
    result.layoutSize = parsed.layoutSize;
    return result;
}

namespace {

WriteStepResult writeStep(std::string_view currentFile, const SaveGame& toWrite, const SaveGame& loaded,
                          IfChangedOnDisk ifChanged, std::optional<os::FileId> loadedFile, VersionPolicy versions)
{
    const std::string name = QuotedFileName(currentFile);
    if (!IsConsistent(toWrite) || !IsConsistent(loaded) || !SameShape(toWrite, loaded)) {
        return refused(name + ": 저장할 내용의 항목 수가 맞지 않아 저장하지 않았습니다.", StatusKind::BadInput);
    }
    LayoutStream newBytes(toWrite);
    LayoutStream loadedBytes(loaded);
    WriteRequest request{newBytes.size(), newBytes.maker(), AsLoaded(loadedBytes, loaded),
                         ifChanged == IfChangedOnDisk::Overwrite, loadedFile};
    if (versions == VersionPolicy::Keep) {
        request.keepVersion = VersionKeeper(currentFile);
    }
    const WriteResult written = RewriteOrCreateFile(currentFile, request);
    if (written.status) {
        WriteStepResult done;
        done.notice = written.notice;
        if (!(written.file == os::FileId{})) {
            done.file = written.file;
        }
        return done;
    }
    const StatusKind changed = StatusKind::ChangedOnDisk;
    // Writing the old layout over a file of another shape would corrupt it.
    if (written.found == OnDisk::OtherShape && written.cutShort) {
        const std::string now = written.foundSize == 0 ? "지금은 비어 있습니다: 0바이트"
                                                       : "지금은 " + std::to_string(written.foundSize) +
                "바이트로 짧아졌습니다. 저장할 내용은 " + std::to_string(request.size) + "바이트입니다";
        return refused(name + " 파일이 불러온 뒤에 바뀌었습니다(" + now +
                           "). 덮어쓰지 않았습니다. '다시 읽기'로 다시 불러온 뒤 저장해 주세요.",
                       changed);
    }
    if (written.found == OnDisk::OtherShape) {
        return refused(name +
                           " 파일이 불러온 뒤에 바뀌었습니다(아이템이나 캐릭터의 수가 다릅니다). "
                           "덮어쓰지 않았습니다. '다시 읽기'로 다시 불러온 뒤 저장해 주세요.",
                       changed);
    }
    if (written.found == OnDisk::OtherBytes && !request.overwriteOtherBytes) {
        return refused(name + " 파일을 불러온 뒤에 다른 프로그램이 바꿨습니다. 덮어쓰지 않았습니다.", changed, true);
    }
    WriteStepResult failed = writeFailed(written.status);
    failed.versionFailed = written.versionFailed;
    return failed;
}

// Windows refused the save under Program Files: it goes where the game's own
// write would have gone. As Windows does, the file is copied first, whole
// (the bytes after the layout too), as a new file that never replaces one
// made meanwhile; the save then goes over the copy as over any file, and the
// player is told where.
WriteStepResult writeVirtualStoreCopy(std::string_view currentFile, const std::string& copy, const SaveGame& toWrite,
                                      const SaveGame& loaded, IfChangedOnDisk ifChanged, VersionPolicy versions,
                                      const WriteStepResult& refusedHere)
{
    const auto failed = [&](const Status& status) {
        WriteStepResult result = writeFailed(status);
        result.status.message = refusedHere.status.message + "\n" + status.message;
        return result;
    };
    const ReadResult original = ReadFilePrefix(currentFile, kMaxLayoutSize + 1);
    if (!original.status) {
        return failed(original.status);
    }
    if (original.bytes.size() > kMaxLayoutSize) {
        return failed(
            Status::failure(QuotedFileName(currentFile) + ": 파일이 너무 커서 VirtualStore에 복사하지 않았습니다."));
    }
    std::error_code error;
    std::filesystem::create_directories(PathFromUtf8(copy).parent_path(), error);
    const ByteMaker bytes = [&original](std::uint64_t offset, std::span<std::uint8_t> out) {
        std::copy_n(original.bytes.begin() + static_cast<std::ptrdiff_t>(offset), out.size(), out.begin());
    };
    const std::uint64_t size = original.bytes.size();
    if (const WriteResult made = RewriteOrCreateFile(copy, {size, bytes, {size, bytes, {}}, false}); !made.status) {
        return failed(made.status);
    }
    // The copy is new, made from the file as it is: its bytes are what is compared.
    WriteStepResult written = writeStep(copy, toWrite, loaded, ifChanged, std::nullopt, versions);
    if (!written.status) {
        if (!written.changedOnDisk) {
            written.status.message = refusedHere.status.message + "\n" + written.status.message;
        }
        return written;
    }
    written.writtenTo = copy;
    written.notice = QuotedFileName(currentFile) +
        "에는 Windows가 쓰기를 허락하지 않아, 게임이 대신 읽는 VirtualStore 사본으로 저장했습니다: " +
        QuotedFileName(ShownVirtualStorePath(copy)) + (written.notice.empty() ? "" : "\n" + written.notice);
    return written;
}

} // namespace

WriteStepResult WriteSaveStep(std::string_view currentFile, const SaveGame& toWrite, const SaveGame& loaded,
                              IfChangedOnDisk ifChanged, std::optional<os::FileId> loadedFile, VersionPolicy versions)
{
    // A VirtualStore copy the game made since the load is the file it reads,
    // so that is the one compared and written.
    const std::string target = GameFileInUse(currentFile);
    // A copy made since the load is another file than the one loaded: asked
    // about as a change on disk.
    WriteStepResult written = writeStep(target, toWrite, loaded, ifChanged, loadedFile, versions);
    if (target != currentFile) {
        written.writtenTo = target;
        return written;
    }
    if (!written.status && written.status.kind == StatusKind::CannotWrite && WindowsDeniesWriting(currentFile)) {
        if (const std::optional<std::string> copy = VirtualStoreCopyOf(currentFile)) {
            return writeVirtualStoreCopy(currentFile, *copy, toWrite, loaded, ifChanged, versions, written);
        }
    }
    return written;
}

WriteStepResult WriteSaveStep(std::string_view currentFile, const SaveGame& saveGame)
{
    return WriteSaveStep(currentFile, saveGame, saveGame);
}

} // namespace karben
