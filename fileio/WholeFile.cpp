/*
 * Replaces a save by writing the new content to a temporary file beside it and renaming that over
 * the old one. ReplaceWholeFile first has targetOf check the target, then lets the hook keep the
 * current content, and only then creates the temporary. The order matters: until the rename, each
 * failure leaves the save as it was, and after it a problem can only be reported as a notice.
 */
#include "fileio/WholeFile.h"

#include "fileio/FileMessages.h"
#include "fileio/GamePath.h"
#include "fileio/NewFile.h"
#include "textconv/QuotedText.h"

#include <cerrno>
#include <system_error>

namespace karben {

namespace fs = std::filesystem;

namespace {

// The file the name leads to, and that it is a file the save may replace.
Status targetOf(std::string_view gameName, fs::path& named, fs::path& path)
{
    const std::optional<fs::path> resolved = ResolveGamePath(gameName);
    if (!resolved) {
        return WithKind(SystemFailure(gameName, kCannotSave, ENOENT), StatusKind::CannotWrite);
    }
    named = *resolved;
    std::error_code ec;
    // A rename replaces the folder entry it is given, so renaming over a link would destroy the
    // link. `path` is therefore the file at its end, while `named` keeps the name the save was
    // asked for by.
    path = fs::is_symlink(named, ec) ? fs::canonical(named, ec) : named;
    if (ec) {
        return WithKind(SystemFailure(gameName, kCannotSave, ec.value()), StatusKind::CannotWrite);
    }
    os::FileInfo info;
    if (const int error = os::StatPath(path, info); error != 0) {
        return WithKind(SystemFailure(gameName, kCannotSave, error), StatusKind::CannotWrite);
    }
    if (info.kind != os::FileKind::Regular) {
        return WithKind(NotAFile(gameName, kCannotSave, info.kind), StatusKind::CannotWrite);
    }
    // Checked up front because on POSIX systems a rename needs write permission on the folder, not
    // on the file, and would replace a read-only save.
    if (info.readOnly) {
        return WithKind(ReadOnlyFile(gameName), StatusKind::CannotWrite);
    }
    return Status::success();
}

int writeAndFlush(os::File& file, std::span<const std::uint8_t> content)
{
    std::size_t done = 0;
    int error = file.write(content, done);
    if (error == 0) {
        error = file.flushToDisk();
    }
    // The close runs whatever happened before, but its error counts only when writing and flushing
    // succeeded, so the first failure is the one reported.
    if (const int closed = file.close(); error == 0) {
        error = closed;
    }
    return error;
}

} // namespace

ReplaceResult ReplaceWholeFile(std::string_view gameName, std::span<const std::uint8_t> content,
                               const VersionHook& keepVersion)
{
    ReplaceResult result;
    fs::path named;
    fs::path path;
    if (result.status = targetOf(gameName, named, path); !result.status) {
        return result;
    }
    RemoveLeftoverTemporaries(path);
    if (keepVersion) {
        os::File current;
        // A failure to open the save is an ordinary write failure; versionFailed is set only when
        // the hook itself fails.
        if (const int error = current.openForReading(path); error != 0) {
            result.status = WithKind(SystemFailure(gameName, kCannotSave, error), StatusKind::CannotWrite);
            return result;
        }
        // Filed under the name, as the saves' versions are.
        if (result.status = keepVersion(current, named); !result.status) {
            result.versionFailed = true;
            return result;
        }
    }
    os::File file;
    fs::path temporary;
    if (const int error = CreateTemporaryBeside(path, file, temporary); error != 0) {
        result.status = WithKind(SystemFailure(gameName, kCannotSave, error), StatusKind::CannotWrite);
        return result;
    }
    // The save's own permissions, not the temporary file's.
    std::error_code ec;
    // Best effort: if the permissions cannot be read or set, the replacement goes on with those
    // the temporary already has.
    const fs::perms perms = fs::status(path, ec).permissions();
    if (!ec) {
        fs::permissions(temporary, perms, ec);
    }
    int error = writeAndFlush(file, content);
    // The rename waits for a successful flush; otherwise a power cut could leave the save's name
    // on content that never reached the disk.
    if (error == 0) {
        error = os::RenameReplacing(temporary, path);
    }
    // Closed by now either way.
    if (error != 0) {
        os::RemoveQuietly(temporary);
        result.status = WithKind(SystemFailure(gameName, kCannotSave, error), StatusKind::CannotWrite);
        return result;
    }
    // The new file is already in place, so the status stays a success and only the notice tells of
    // the failed sync.
    if (const int synced = os::SyncFolder(path.parent_path()); synced != 0) {
        result.notice = QuotedFileName(gameName) +
            " 파일은 되돌렸지만, 폴더의 기록을 디스크에 반영하지 못했습니다: " + DescribeSystemError(synced) +
            " 곧바로 전원이 꺼지면 되돌리기 전의 파일이 남을 수 있습니다.";
    }
    return result;
}

} // namespace karben
