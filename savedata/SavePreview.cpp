#include "savedata/SavePreview.h"

#include "fileio/ChunkWriter.h"
#include "fileio/FileExists.h"
#include "fileio/FileMessages.h"
#include "fileio/FileRead.h"
#include "fileio/GamePath.h"
#include "savedata/SaveFormat.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>

namespace karben {

namespace {

// The part after "Save.003 파일을 열 수 없습니다: ": the slot is named by its entry.
std::string causeOf(const std::string& message, std::string_view gameName, std::string_view doing)
{
    const std::string prefix = std::string(gameName) + " " + std::string(doing) + ": ";
    return message.starts_with(prefix) ? message.substr(prefix.size()) : message;
}

std::optional<std::int64_t> lastWritten(const std::filesystem::path& path)
{
    std::error_code error;
    const std::filesystem::file_time_type time = std::filesystem::last_write_time(path, error);
    if (error) {
        return std::nullopt;
    }
    const auto system = std::chrono::file_clock::to_sys(time);
    return std::chrono::duration_cast<std::chrono::seconds>(system.time_since_epoch()).count();
}

SavePreview unreadable(std::string reason)
{
    SavePreview preview;
    preview.kind = PreviewKind::Unreadable;
    preview.reason = std::move(reason);
    return preview;
}

} // namespace

SavePreview ReadSavePreview(std::string_view gameName, std::uint64_t sizeLimit)
{
    const std::optional<std::filesystem::path> path = ResolveGamePath(gameName);
    if (!path) {
        return {};
    }
    // A folder is no file for the menu either, but it has a reason to give.
    std::error_code error;
    if (!FileExists(gameName) && !std::filesystem::is_directory(*path, error)) {
        return {};
    }
    // Folders, pipes, sockets and devices are refused before they are opened.
    Status opened;
    FileReader file = FileReader::open(gameName, opened);
    if (!opened) {
        return unreadable(causeOf(opened.message, gameName, kCannotOpen));
    }
    SavePreview preview;
    preview.size = file.size();
    preview.written = lastWritten(*path);
    if (file.size() > sizeLimit) {
        preview.kind = PreviewKind::TooLarge;
        return preview;
    }

    const ChunkBuffer buffer(std::max<std::uint64_t>(file.size(), 2 * layout::kHeaderSize));
    ChunkReader in(file.size(), buffer.span(),
                   [&file](std::span<std::uint8_t> into, std::size_t& got) { return file.read(into, got); });
    const ParseResult parsed = ParseSaveStream(in, gameName, sizeLimit);
    if (!parsed.status) {
        if (!in.sourceStatus()) {
            return unreadable(causeOf(in.sourceStatus().message, gameName, kReadFailed));
        }
        // Every count is checked against the bytes left, so a huge count
        // ends here too.
        return unreadable("파일이 잘렸거나 세이브 파일이 아닙니다.");
    }
    preview.kind = PreviewKind::Contents;
    preview.money = parsed.game.Header.Money;
    preview.itemCount = parsed.game.ItemCount;
    preview.names.reserve(parsed.game.Characters.size());
    for (const CharacterRecord& character : parsed.game.Characters) {
        preview.names.push_back(character.Name);
    }
    return preview;
}

} // namespace karben
