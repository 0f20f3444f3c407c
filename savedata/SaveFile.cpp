#include "savedata/SaveFile.h"

#include "fileio/FileIo.h"

#include <string>

namespace karben {

namespace {

// Far above any real save; stops a link to an endless device from being read forever.
constexpr std::size_t kMaxSaveFileSize = std::size_t{256} << 20;

} // namespace

Status ReadSaveStep(std::string_view currentFile, SaveGame& saveGame, std::int32_t& previousItemCount)
{
    ReadResult read = ReadFilePrefix(currentFile, kMaxSaveFileSize);
    if (!read.status) {
        return read.status;
    }

    // Parsed into a new model; the current one is replaced only on success.
    ParseResult parsed = ParseSaveGame(read.bytes, currentFile);
    if (!parsed.status) {
        if (read.bytes.size() == kMaxSaveFileSize) {
            return Status::failure(std::string(currentFile) +
                                   ": 파일이 너무 커서 세이브 파일로 읽을 수 없습니다 (256MB 이상).");
        }
        return parsed.status;
    }
    previousItemCount = saveGame.ItemCount;
    saveGame = std::move(parsed.game);
    return Status::success();
}

Status WriteSaveStep(std::string_view currentFile, const SaveGame& saveGame)
{
    if (!IsConsistent(saveGame)) {
        return Status::failure(std::string(currentFile) + ": 저장할 내용의 항목 수가 맞지 않아 저장하지 않았습니다.");
    }

    const std::vector<std::uint8_t> bytes = SerializeSaveGame(saveGame);
    // Writing the old layout over a file of another shape would corrupt it.
    auto sameShape = [&](std::span<const std::uint8_t> current) {
        if (SameShape(current, saveGame)) {
            return Status::success();
        }
        return Status::failure(std::string(currentFile) +
                               " 파일이 불러온 뒤에 바뀌었습니다(아이템이나 캐릭터의 수가 다릅니다). "
                               "덮어쓰지 않았습니다. '다시 읽기'로 다시 불러온 뒤 저장해 주세요.");
    };
    return WriteFileInPlace(currentFile, bytes, sameShape).status;
}

} // namespace karben
