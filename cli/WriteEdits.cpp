#include "cli/WriteEdits.h"

#include "cli/FlagQuestions.h"
#include "cli/ReadBack.h"
#include "fileio/GamePath.h"
#include "fileio/OsFile.h"
#include "savedata/SaveFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <unordered_set>

namespace karben::cli {

namespace {

// The read bytes as a new file; never over an existing one.
Status copyToNewFile(const LoadedSave& save, const std::string& shownName, const std::string& name)
{
    const std::filesystem::path path = PathFromUtf8(name);
    const auto failed = [&](int error) {
        return Status::failure(shownName +
                                   ": 새 파일을 만들 수 없습니다 / cannot create the new file: " + std::strerror(error),
                               StatusKind::CannotWrite);
    };
    os::File file;
    // A file that already exists is not ours to delete, so the returns here skip RemoveQuietly;
    // once createNew has succeeded, every failure below removes the file.
    if (const int error = file.createNew(path); error != 0) {
        if (error == EEXIST) {
            return Status::failure(shownName +
                                       ": 이미 있는 파일입니다. 덮어쓰지 않습니다 / the file exists; -o never "
                                       "overwrites",
                                   StatusKind::CannotWrite);
        }
        return failed(error);
    }
    std::size_t written = 0;
    // A write may take only part of the bytes: done says how far it got, and the next round goes
    // on from there.
    while (written < save.bytes.size()) {
        std::size_t done = 0;
        const int error = file.write(std::span(save.bytes).subspan(written), done);
        written += done;
        if (error != 0) {
            (void)file.close();
            os::RemoveQuietly(path);
            return failed(error);
        }
    }
    int error = file.flushToDisk();
    // Closed even when the flush failed; if both fail, the flush's error is the one reported.
    const int closed = file.close();
    if (error == 0) {
        error = closed;
    }
    if (error != 0) {
        os::RemoveQuietly(path);
        return failed(error);
    }
    return Status::success();
}

} // namespace

FileResult CheckEdits(const LoadedSave& save, const std::vector<FieldEdit>& edits, SaveGame& edited)
{
    edited = save.game;
    const EditResult applied = ApplyFieldEdits(edited, edits);
    if (!applied.status) {
        FileResult result;
        result.file = save.name;
        result.code = kRefused;
        result.message = save.name + ": " + applied.status.message;
        return result;
    }
    // Each field once, by a hash set: a long list costs no more per edit.
    std::vector<std::string> pointers;
    std::unordered_set<std::string_view> listed;
    for (const FieldEdit& edit : edits) {
        if (listed.insert(edit.pointer).second) {
            pointers.push_back(edit.pointer);
        }
    }
    return ChangesOf(save, pointers, edited);
}

FileResult ChangesOf(const LoadedSave& save, const std::vector<std::string>& pointers, const SaveGame& edited)
{
    FileResult result;
    result.file = save.name;
    for (const std::string& pointer : pointers) {
        const std::optional<std::int32_t> before = EditableValue(save.game, pointer);
        const std::optional<std::int32_t> after = EditableValue(edited, pointer);
        if (before && after && *before != *after) {
            result.changes.push_back({pointer, *before, *after});
        }
    }
    return result;
}

FileResult ChangesOf(const LoadedSave& save, const SaveGame& edited)
{
    FileResult result;
    result.file = save.name;
    const SaveGame& read = save.game;
    const auto compare = [&](auto pointer, std::int32_t before, std::int32_t after) {
        if (before != after) {
            result.changes.push_back({pointer(), before, after});
        }
    };
    compare(MoneyPointer, read.Header.Money, edited.Header.Money);
    // A million items may change: their pointers are made without allocating.
    std::array<char, kItemPointerRoom> text{};
    for (std::size_t row = 0; row < read.Items.size() && row < edited.Items.size(); ++row) {
        compare([&] { return ItemPointerInto(text, row, false); }, read.Items[row].ItemId, edited.Items[row].ItemId);
        compare([&] { return ItemPointerInto(text, row, true); }, read.Items[row].Amount, edited.Items[row].Amount);
    }
    for (std::size_t c = 0; c < read.Characters.size() && c < edited.Characters.size(); ++c) {
        for (std::size_t v = 0; v < kEditableValueCount; ++v) {
            compare([c, v] { return CharacterValuePointer(c, v); }, read.Characters[c].Stats.Values[v],
                    edited.Characters[c].Stats.Values[v]);
        }
    }
    return result;
}

std::string WithoutVersionHint(const std::string& message)
{
    return message + " --no-version을 주면 이전 버전을 남기지 않고 씁니다 / --no-version writes without keeping one";
}

namespace {

// The copy just made replaces nothing the player had: no version is kept of
// it, and a failed write removes it.
WriteStepResult writeOverCopy(const LoadedSave& save, const SaveGame& edited, const std::string& target)
{
    WriteStepResult written =
        WriteSaveStep(target, edited, save.game, IfChangedOnDisk::Refuse, std::nullopt, VersionPolicy::Skip);
    if (!written.status) {
        os::RemoveQuietly(PathFromUtf8(target));
    }
    return written;
}

// Every change must be in the file as written: read back by a new open of
// its name. A read-back that fails leaves it saved, and says so.
FileResult readBack(const std::string& target, const std::string& shown, const SaveGame& layout, FileResult checked)
{
    std::vector<std::optional<std::int32_t>> values;
    if (const Status read = ReadBackValues(target, layout, checked.changes, values); !read) {
        checked.unverified = true;
        checked.message += (checked.message.empty() ? "" : " ") + shown +
            ": 저장했지만 다시 읽어 확인하지 못했습니다 / written, but cannot read the file back: " + read.message;
        return checked;
    }
    for (std::size_t k = 0; k < checked.changes.size(); ++k) {
        const Change& change = checked.changes[k];
        if (!values[k] || *values[k] != change.after) {
            // Another program wrote it since: the file does not hold this save.
            checked.code = kChangedOnDisk;
            checked.written = false;
            checked.message = shown + " " + change.pointer.str() +
                ": 다시 읽은 값이 저장한 값과 다릅니다. 그 사이에 다른 프로그램이 파일을 바꿨습니다 / the file read "
                "back does not hold the value written: another program changed it";
            return checked;
        }
    }
    return checked;
}

} // namespace

FileResult WriteEdited(LoadedSave& save, SaveGame& edited, FileResult checked, WriteMode mode, const Io& io,
                       const std::string& newFile)
{
    // Nothing differs (an empty patch, values as they are): nothing to write,
    // and nothing said to be written.
    if (checked.code != kDone || mode == WriteMode::DryRun || (mode == WriteMode::InPlace && checked.changes.empty())) {
        return checked;
    }
    if (io.beforeWrite) {
        io.beforeWrite();
    }
    std::string target = save.path;
    std::string shown = save.name;
    WriteStepResult written;
    if (mode == WriteMode::NewFile) {
        target = AbsolutePath(newFile);
        shown = newFile;
        if (const Status copied = copyToNewFile(save, shown, target); !copied) {
            return Failed(save.name, copied);
        }
        written = writeOverCopy(save, edited, target);
    } else {
        // Compared with the model as read, only into the file read: a file
        // changed since is not written over.
        FlagQuestions questions(&io.err, io.versions);
        written = std::move(save.document.write(std::move(edited), questions).step);
    }
    if (!written.status) {
        FileResult failed = Failed(shown, written.status);
        failed.code = written.status.kind == StatusKind::ChangedOnDisk ? kChangedOnDisk : kWriteFailed;
        if (written.versionFailed) {
            failed.message = WithoutVersionHint(failed.message);
        }
        return failed;
    }
    checked.written = true;
    if (!written.writtenTo.empty()) {
        // Saved as the game's VirtualStore copy: that is the file now.
        target = written.writtenTo;
        shown = written.writtenTo;
    }
    checked.file = shown;
    // Saved, with a check after it that could not be made.
    checked.message = written.notice;
    return readBack(target, shown, save.game, std::move(checked));
}

} // namespace karben::cli
