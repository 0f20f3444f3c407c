/*
 * Loads a save from a file or from standard input into a LoadedSave, and gives its SHA-256 on
 * demand. LoadSave and LoadSaveModel first settle the name and path with nameFile, then read;
 * LoadSave also keeps the raw bytes, while LoadSaveModel keeps none for a file. Failures pass
 * through withEnglish, which completes messages that are in Korean only. NoticesTo sets the stream
 * that file reads report to, so it has to be called before them.
 */
#include "cli/LoadedSave.h"

#include "cli/FlagQuestions.h"
#include "fileio/GamePath.h"
#include "fileio/Sha256.h"
#include "fileio/VirtualStore.h"
#include "savedata/SaveFile.h"
#include "savedata/SaveFormat.h"

#include <filesystem>
#include <system_error>

namespace karben::cli {

namespace {

// Standard input is held to the document's limit for a file.
constexpr auto kMaxFileSize = static_cast<std::size_t>(kMaxSaveSize);

// Borrowed, not owned: the stream must outlive the loads that use it. Null silences the notices.
std::ostream* g_notices = nullptr;

// A read asks nothing; what it did to a killed save's file is printed.
FlagQuestions readQuestions()
{
    return FlagQuestions(g_notices, VersionPolicy::Keep);
}

// The file layer and the read step speak Korean only: the English the
// command line pairs every message with.
Status withEnglish(Status status, const std::string& argument, const std::string& path)
{
    // A message that already holds " / " has its English half, such as those from ReadStream, and
    // is left as it is.
    if (status || status.message.find(" / ") != std::string::npos) {
        return status;
    }
    std::string english = argument + ": ";
    if (status.kind == StatusKind::NotASave) {
        english += "not a save file (it ends before its counts say, or is too large)";
    } else if (status.kind == StatusKind::CannotWrite) {
        english += "the old bytes of an unfinished save could not be put back; the file is not read";
    } else {
        std::error_code error;
        const std::filesystem::path file = PathFromUtf8(path);
        // Looked up afresh after the read failed, so it describes the file as it is now. The
        // error_code form reports a failure instead of throwing.
        const std::filesystem::file_status state = std::filesystem::status(file, error);
        if (error) {
            english += "cannot be read: " + error.message();
        } else if (std::filesystem::is_directory(state)) {
            english += "cannot be read: it is a folder";
        } else if (!std::filesystem::is_regular_file(state)) {
            english += "cannot be read: not a regular file";
        } else {
            english += "cannot be read";
        }
    }
    status.message += " / " + english;
    return status;
}

Status loadFrom(const std::string& argument, LoadedSave& save, std::istream* in)
{
    if (argument == kStandardStream) {
        // nameFile made an absolute path out of "-"; clearing it leaves the save with no file
        // behind it.
        save.path.clear();
        std::vector<std::uint8_t> bytes;
        if (const Status read = ReadStream(in, kMaxFileSize, bytes); !read) {
            return read;
        }
        if (bytes.size() >= kMaxFileSize) {
            return Status::failure("-: 표준 입력이 너무 커서 세이브 파일로 읽지 않았습니다 / standard input is too "
                                   "large for a save",
                                   StatusKind::NotASave);
        }
        ParseResult parsed = ParseSaveGame(bytes, "표준 입력");
        if (!parsed.status) {
            return WithKind(parsed.status, StatusKind::NotASave);
        }
        // Moved only after parsing, which needs the bytes, and only on success, so a refused input
        // does not replace save.bytes.
        save.bytes = std::move(bytes);
        save.document.useModel(std::move(parsed.game));
        save.layoutSize = parsed.layoutSize;
        return Status::success();
    }
    // What a killed save left is dealt with first, by the document's read,
    // and said even when the read then fails.
    FlagQuestions questions = readQuestions();
    FileBytes kept;
    Status read = save.document.readKeepingBytes(save.path, argument, kept, questions);
    if (!read) {
        if (kept.tooLarge) {
            // Written with " / " so that withEnglish does not add a second English text.
            read.message += " / too large for a save";
        }
        return read;
    }
    save.bytes = std::move(kept.bytes);
    save.layoutSize = LayoutSize(save.game);
    return Status::success();
}

// The file an argument names. Under Program Files the game reads its
// VirtualStore copy first: that copy is the save, named by the path used.
void nameFile(const std::string& argument, LoadedSave& save)
{
    save.name = argument;
    save.path = AbsolutePath(argument);
    // A LoadedSave may be loaded again; a hash kept from the earlier content would be returned by
    // Sha256Of as if it were the new one.
    save.sha256.clear();
    if (argument == kStandardStream) {
        return;
    }
    if (std::string used = GameFileInUse(save.path); used != save.path) {
        save.path = std::move(used);
        save.name = save.path;
    }
}

} // namespace

// The file need not exist. If no absolute path can be formed, the argument comes back unchanged.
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

Status ReadStream(std::istream* in, std::size_t limit, std::vector<std::uint8_t>& bytes)
{
    if (in == nullptr) {
        return Status::failure("-: 표준 입력을 읽을 수 없습니다 / standard input cannot be read",
                               StatusKind::CannotRead);
    }
    bytes.clear();
    constexpr std::size_t kChunk = 1 << 16;
    // Stops once the limit is passed, so endless input takes at most one chunk more than the
    // limit.
    while (bytes.size() <= limit) {
        const std::size_t had = bytes.size();
        bytes.resize(had + kChunk);
        in->read(reinterpret_cast<char*>(bytes.data() + had), static_cast<std::streamsize>(kChunk));
        // The last read is usually short; gcount trims the chunk to what arrived before the
        // stream's state is tested.
        bytes.resize(had + static_cast<std::size_t>(in->gcount()));
        if (!*in) {
            break;
        }
    }
    // Reaching the end also sets the fail bit, so only bad() marks a real read error.
    if (in->bad()) {
        return Status::failure("-: 표준 입력을 읽다가 오류가 났습니다 / reading standard input failed",
                               StatusKind::CannotRead);
    }
    if (bytes.size() > limit) {
        // Too much input still returns success: the one byte past the limit is how the caller can
        // tell.
        bytes.resize(limit + 1);
    }
    return Status::success();
}

Status LoadSave(const std::string& argument, LoadedSave& save, std::istream* in)
{
    nameFile(argument, save);
    return withEnglish(loadFrom(argument, save, in), argument, save.path);
}

Status LoadSaveModel(const std::string& argument, LoadedSave& save, std::istream* in)
{
    if (argument == kStandardStream) {
        // Standard input takes the full path, so here its bytes are kept too.
        return LoadSave(argument, save, in);
    }
    nameFile(argument, save);
    // Bytes of an earlier load must not stand beside the new model.
    save.bytes.clear();
    FlagQuestions questions = readQuestions();
    if (const Status read = save.document.read(save.path, questions); !read) {
        return withEnglish(read, argument, save.path);
    }
    save.layoutSize = LayoutSize(save.game);
    return Status::success();
}

// Needs the bytes LoadSave keeps; after LoadSaveModel on a file there are none to hash. The result
// is cached in the save, so code that changes save.bytes must clear save.sha256.
const std::string& Sha256Of(const LoadedSave& save)
{
    if (save.sha256.empty()) {
        save.sha256 = Sha256Hex(save.bytes);
    }
    return save.sha256;
}

} // namespace karben::cli
