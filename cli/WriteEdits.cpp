#include "cli/WriteEdits.h"

#include "fileio/GamePath.h"
#include "fileio/OsFile.h"
#include "savedata/SaveFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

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
    FileResult result;
    result.file = save.name;
    edited = save.game;
    const EditResult applied = ApplyFieldEdits(edited, edits);
    if (!applied) {
        result.code = kRefused;
        result.message = save.name + ": " + applied.message;
        return result;
    }
    for (const FieldEdit& edit : edits) {
        const bool listed = std::any_of(result.changes.begin(), result.changes.end(),
                                        [&](const Change& change) { return change.pointer == edit.pointer; });
        if (listed) {
            continue;
        }
        const std::optional<std::int32_t> before = EditableValue(save.game, edit.pointer);
        const std::optional<std::int32_t> after = EditableValue(edited, edit.pointer);
        if (before && after && *before != *after) {
            result.changes.push_back({edit.pointer, *before, *after});
        }
    }
    return result;
}

std::string WithoutVersionHint(const std::string& message)
{
    return message + " --no-version을 주면 이전 버전을 남기지 않고 씁니다 / --no-version writes without keeping one";
}

FileResult WriteEdited(const LoadedSave& save, const SaveGame& edited, FileResult checked, WriteMode mode, const Io& io,
                       const std::string& newFile)
{
    if (checked.code != kDone || mode == WriteMode::DryRun) {
        return checked;
    }
    if (io.beforeWrite) {
        io.beforeWrite();
    }
    std::string target = save.path;
    std::string shown = save.name;
    if (mode == WriteMode::NewFile) {
        target = AbsolutePath(newFile);
        shown = newFile;
        if (const Status copied = copyToNewFile(save, shown, target); !copied) {
            return Failed(save.name, copied);
        }
    }
    // Compared with the model as read: a file changed since is not written over.
    // The copy just made replaces nothing the player had.
    const VersionPolicy versions = mode == WriteMode::NewFile ? VersionPolicy::Skip : io.versions;
    const WriteStepResult written = WriteSaveStep(target, edited, save.game, IfChangedOnDisk::Refuse, versions);
    if (!written) {
        if (mode == WriteMode::NewFile) {
            os::RemoveQuietly(PathFromUtf8(target));
        }
        FileResult failed = Failed(shown, written);
        failed.code = written.kind == StatusKind::ChangedOnDisk ? kChangedOnDisk : kWriteFailed;
        if (written.versionFailed) {
            failed.message = WithoutVersionHint(failed.message);
        }
        return failed;
    }
    checked.written = true;
    checked.file = shown;

    // Read back: every change must be in the file as written.
    LoadedSave back;
    if (const Status read = LoadSave(target, back); !read) {
        checked.code = kWriteFailed;
        checked.message = shown + ": 저장한 뒤 다시 읽을 수 없습니다 / cannot read the file back: " + read.message;
        return checked;
    }
    back.name = shown;
    for (Change& change : checked.changes) {
        const std::optional<std::int32_t> now = EditableValue(back.game, change.pointer);
        if (!now || *now != change.after) {
            checked.code = kWriteFailed;
            checked.message = shown + " " + change.pointer +
                ": 다시 읽은 값이 저장한 값과 다릅니다 / the file read back does not hold the value written";
            return checked;
        }
        change.after = *now;
    }
    return checked;
}

} // namespace karben::cli
