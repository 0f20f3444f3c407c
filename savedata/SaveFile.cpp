#include "savedata/SaveFile.h"

#include "fileio/ChunkWriter.h"
#include "fileio/FileRead.h"
#include "fileio/FileWrite.h"
#include "savedata/LayoutStream.h"
#include "textconv/QuotedText.h"

#include <algorithm>
#include <string>

namespace karben {

namespace {

// Far above any real save (a million items take 8 MB): a longer layout is
// not a save, and its model would not fit in memory.
constexpr std::uint64_t kMaxLayoutSize = std::uint64_t{256} << 20;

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
    result.ok = false;
    result.message = std::move(text);
    result.kind = kind;
    result.changedOnDisk = overwritable;
    return result;
}

WriteStepResult writeFailed(const Status& status)
{
    WriteStepResult result;
    static_cast<Status&>(result) = WithKind(status, StatusKind::CannotWrite);
    return result;
}

} // namespace

ReadStepResult ReadSaveStep(std::string_view currentFile, SaveGame& saveGame, std::int32_t& previousItemCount)
{
    ReadStepResult result;
    if (Status recovered = RecoverFromUnfinishedSave(currentFile, result.notice); !recovered) {
        // The old bytes could not be put back.
        static_cast<Status&>(result) = WithKind(std::move(recovered), StatusKind::CannotWrite);
        return result;
    }
    Status opened;
    FileReader file = FileReader::open(currentFile, opened);
    if (!opened) {
        static_cast<Status&>(result) = WithKind(std::move(opened), StatusKind::CannotRead);
        return result;
    }
    // Parsed into a new model; the current one is replaced only on success.
    ParseResult parsed = parseFile(file, currentFile);
    if (!parsed.status) {
        static_cast<Status&>(result) = std::move(parsed.status);
        return result;
    }
    previousItemCount = saveGame.ItemCount;
    saveGame = std::move(parsed.game);
    return result;
}

WriteStepResult WriteSaveStep(std::string_view currentFile, const SaveGame& toWrite, const SaveGame& loaded,
                              IfChangedOnDisk ifChanged, VersionPolicy versions)
{
    const std::string name = QuotedFileName(currentFile);
    if (!IsConsistent(toWrite) || !IsConsistent(loaded) || !SameShape(toWrite, loaded)) {
        return refused(name + ": 저장할 내용의 항목 수가 맞지 않아 저장하지 않았습니다.", StatusKind::BadInput);
    }
    LayoutStream newBytes(toWrite);
    LayoutStream loadedBytes(loaded);
    WriteRequest request{newBytes.size(), newBytes.maker(), AsLoaded(loadedBytes, loaded),
                         ifChanged == IfChangedOnDisk::Overwrite};
    if (versions == VersionPolicy::Keep) {
        request.keepVersion = VersionKeeper(currentFile);
    }
    const WriteResult written = RewriteOrCreateFile(currentFile, request);
    if (written.status) {
        WriteStepResult done;
        done.notice = written.notice;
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

WriteStepResult WriteSaveStep(std::string_view currentFile, const SaveGame& saveGame)
{
    return WriteSaveStep(currentFile, saveGame, saveGame);
}

} // namespace karben
