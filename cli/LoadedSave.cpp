#include "cli/LoadedSave.h"

#include "fileio/FileRead.h"
#include "fileio/FileWrite.h"
#include "fileio/GamePath.h"
#include "fileio/OsFile.h"

#include <filesystem>
#include <system_error>

namespace karben::cli {

namespace {

// As the window's read step: a longer layout is not a save.
constexpr std::size_t kMaxFileSize = std::size_t{256} << 20;

std::ostream* g_notices = nullptr;

} // namespace

std::string AbsolutePath(const std::string& argument)
{
    std::error_code error;
    const std::filesystem::path path = std::filesystem::absolute(PathFromUtf8(argument), error);
    return error ? argument : PathToUtf8(path);
}

void NoticesTo(std::ostream* err)
{
    g_notices = err;
}

Status LoadSave(const std::string& argument, LoadedSave& save)
{
    save.name = argument;
    save.path = AbsolutePath(argument);
    // What a killed save left is dealt with first, as the window's read step
    // does; a file whose old bytes could not be put back is not read.
    std::string notice;
    if (const Status recovered = RecoverFromUnfinishedSave(save.path, notice); !recovered) {
        return WithKind(recovered, StatusKind::CannotWrite);
    }
    if (!notice.empty() && g_notices != nullptr) {
        *g_notices << notice << '\n';
    }
    // Told by its size before a byte is read: a huge or sparse file would
    // otherwise be read up to the limit first.
    if (os::FileInfo info; os::StatPath(PathFromUtf8(save.path), info) == 0 && info.kind == os::FileKind::Regular &&
        info.size >= kMaxFileSize) {
        return Status::failure(argument + ": 파일이 너무 커서 세이브 파일로 읽지 않았습니다 / too large for a save",
                               StatusKind::NotASave);
    }
    if (os::FileId id; os::IdentityOfPath(PathFromUtf8(save.path), id) == 0) {
        save.file = id;
    }
    ReadResult read = ReadFilePrefix(save.path, kMaxFileSize);
    if (!read.status) {
        return WithKind(read.status, StatusKind::CannotRead);
    }
    if (read.bytes.size() >= kMaxFileSize) {
        return Status::failure(argument + ": 파일이 너무 커서 세이브 파일로 읽지 않았습니다 / too large for a save",
                               StatusKind::NotASave);
    }
    ParseResult parsed = ParseSaveGame(read.bytes, argument);
    if (!parsed.status) {
        return WithKind(parsed.status, StatusKind::NotASave);
    }
    save.bytes = std::move(read.bytes);
    save.game = std::move(parsed.game);
    save.layoutSize = parsed.layoutSize;
    return Status::success();
}

} // namespace karben::cli
