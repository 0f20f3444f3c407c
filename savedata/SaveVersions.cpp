/*
 * Describes a save's bytes in one line of text, and builds the hook that stores a file's present
 * content under that line just before a write replaces it. Restoring joins these pieces: an
 * interrupted save is recovered first, the wanted number is looked up in a new listing, its bytes
 * are read, and they then replace the whole file through the same hook. A restore with the Keep
 * policy therefore makes a version of its own, which can be restored in turn. The steps depend on
 * this order, since both the listing and the kept content must reflect the recovered file.
 */
#include "savedata/SaveVersions.h"

#include "fileio/FileMessages.h"
#include "fileio/GamePath.h"
#include "fileio/WholeFile.h"
#include "savedata/SaveFormat.h"
#include "textconv/AnsiText.h"

#include <algorithm>

namespace karben {

namespace {

// As many names as the window has panels.
constexpr std::size_t kNamesShown = 5;
// As the slot menu: a larger file is only named by its size.
constexpr std::size_t kPreviewSizeLimit = std::size_t{4} << 20;

// "1,500"
std::string grouped(std::int64_t number)
{
    // The sign is taken off before grouping because it would count as a digit: "-150" has four
    // characters and would become "-,150".
    std::string digits = std::to_string(number < 0 ? -number : number);
    // Going from right to left keeps the positions still to come valid: 1234567 gets a comma at 4,
    // then at 1, and reads 1,234,567.
    for (std::size_t at = digits.size(); at > 3; at -= 3) {
        digits.insert(at - 3, ",");
    }
    return number < 0 ? "-" + digits : digits;
}

// A file too large to be read for its preview is named by its size.
std::string largeFilePreview(std::uint64_t size)
{
    return "큰 파일 " + grouped(static_cast<std::int64_t>(size)) + "바이트";
}

} // namespace

std::string PreviewLine(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() > kPreviewSizeLimit) {
        return largeFilePreview(bytes.size());
    }
    const ParseResult parsed = ParseSaveGame(bytes, "");
    if (!parsed.status) {
        return "세이브 파일이 아님 · " + grouped(static_cast<std::int64_t>(bytes.size())) + "바이트";
    }
    std::string names;
    std::size_t shown = 0;
    for (const CharacterRecord& character : parsed.game.Characters) {
        if (shown == kNamesShown) {
            break;
        }
        const std::string name = AnsiFieldToText(character.Name);
        names += (shown++ == 0 ? "" : ", ") + (name.empty() ? std::string("(이름 없음)") : name);
    }
    // Nothing shown means an empty list. Otherwise the characters beyond the fifth are only
    // counted: seven give five names and " 외 2명".
    if (shown == 0) {
        names = "캐릭터 없음";
    } else if (parsed.game.Characters.size() > shown) {
        names += " 외 " + grouped(static_cast<std::int64_t>(parsed.game.Characters.size() - shown)) + "명";
    }
    return names + " · 소지금 " + grouped(parsed.game.Header.Money) + " · 아이템 " +
        grouped(std::max(parsed.game.ItemCount, 0)) + "개";
}

VersionHook VersionKeeper(std::string_view gameName)
{
    // The hook owns a copy of the name, because the view may no longer be valid when the write
    // finally calls it.
    return [name = std::string(gameName)](os::File& file, const std::filesystem::path& path) {
        bool kept = false;
        os::FileInfo info;
        if (const int error = file.info(info); error != 0) {
            // The hook runs inside a write, so even a failure to look at the file counts as being
            // unable to write.
            return WithKind(SystemFailure(name, kReadFailed, error), StatusKind::CannotWrite);
        }
        // Only a file small enough for its preview is read into memory whole.
        if (info.size > kPreviewSizeLimit) {
            return KeepVersionOfFile(name, path, file, info.size, largeFilePreview(info.size), kept);
        }
        WholeContent content;
        if (Status read = ReadWholeForVersion(name, file, info.size, content); !read) {
            return read;
        }
        return KeepVersion(name, path, content.span(), PreviewLine(content.span()), kept);
    };
}

std::vector<VersionRecord> VersionsOfSave(std::string_view gameName, Status& status)
{
    // A name that resolves to no path gives an empty list with a success status, which
    // RestoreVersionStep then answers as an unknown number.
    status = Status::success();
    const std::optional<std::filesystem::path> path = ResolveGamePath(gameName);
    if (!path) {
        return {};
    }
    return ListVersions(*path, status);
}

RestoreStepResult RestoreVersionStep(std::string_view gameName, std::uint64_t number, VersionPolicy policy)
{
    RestoreStepResult result;
    // Works on the shared result, so a notice from the recovery still reaches the caller when a
    // later step fails.
    const auto fail = [&](Status status) {
        result.status = std::move(status);
        return result;
    };
    // A save killed part-way is made whole first: the file kept below is then
    // the one the player last saved.
    if (Status recovered = RecoverBeforeLoad(gameName, result.notice); !recovered) {
        return fail(WithKind(std::move(recovered), StatusKind::CannotWrite));
    }
    Status listed;
    const std::vector<VersionRecord> versions = VersionsOfSave(gameName, listed);
    if (!listed) {
        return fail(WithKind(std::move(listed), StatusKind::CannotRead));
    }
    const auto found = std::find_if(versions.begin(), versions.end(),
                                    [&](const VersionRecord& version) { return version.number == number; });
    if (found == versions.end()) {
        return fail(Status::failure(std::string(gameName) + ": 이전 버전 " + std::to_string(number) +
                                        "이(가) 없습니다. 되돌리지 않았습니다.",
                                    StatusKind::BadInput));
    }
    std::vector<std::uint8_t> content;
    if (Status read = ReadVersionContent(gameName, *found, content); !read) {
        return fail(std::move(read));
    }
    const ReplaceResult replaced =
        ReplaceWholeFile(gameName, content, policy == VersionPolicy::Keep ? VersionKeeper(gameName) : nullptr);
    // Copied before the status is checked, so that the caller also learns of it when the
    // replacement failed.
    result.versionFailed = replaced.versionFailed;
    if (!replaced.notice.empty()) {
        result.notice += (result.notice.empty() ? "" : "\n") + replaced.notice;
    }
    if (!replaced.status) {
        return fail(WithKind(replaced.status, StatusKind::CannotWrite));
    }
    return result;
}

} // namespace karben
