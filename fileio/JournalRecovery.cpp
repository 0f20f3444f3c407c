#include "fileio/Journal.h"

#include "fileio/ChunkWriter.h"
#include "fileio/FileMessages.h"
#include "fileio/GamePath.h"
#include "fileio/JournalFormat.h"
#include "textconv/QuotedText.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <system_error>
#include <vector>

// Putting back what a save that did not finish left, at start and before a
// load.

namespace karben {

namespace fs = std::filesystem;
using namespace journal;

namespace {

// Reads `out.size()` bytes at `offset`; EIO when the file ends first.
int readAt(os::File& file, std::uint64_t offset, std::span<std::uint8_t> out)
{
    std::size_t got = 0;
    int error = file.seekTo(offset);
    if (error == 0) {
        error = file.read(out, got);
    }
    return error == 0 && got != out.size() ? EIO : error;
}

enum class Fit {
    Torn,     // the loaded bytes with part of the save's new ones: put back
    Finished, // every new byte is there: the save finished
    Foreign,  // other bytes: another program wrote the file since
};

// Whether the file at `target`, of the journal's size, is provably the file
// as it was before the save with some of the save's writes: every byte outside
// the ranges as it was (the digest of the whole file with the old bytes in the
// ranges), every byte inside old or new. 0 or an errno value.
int checkFit(const fs::path& journal, os::File& target, Fit& fit)
{
    JournalHeader header;
    JournalReader reader;
    Digest before;
    bool allNew = true;
    bool foreign = false;
    std::uint64_t at = 0;
    std::vector<std::uint8_t> buffer;
    const auto digestUpTo = [&](std::uint64_t end) {
        while (at < end) {
            buffer.resize(static_cast<std::size_t>(std::min<std::uint64_t>(end - at, kChunkSize)));
            if (const int error = readAt(target, at, buffer); error != 0) {
                return error;
            }
            before.add(buffer);
            at += buffer.size();
        }
        return 0;
    };
    const Read read =
        reader.run(journal, header,
                   [&](std::uint64_t offset, std::span<const std::uint8_t> old, std::span<const std::uint8_t> fresh) {
                       if (const int error = digestUpTo(offset); error != 0) {
                           return error;
                       }
                       buffer.resize(old.size());
                       if (const int error = readAt(target, offset, buffer); error != 0) {
                           return error;
                       }
                       for (std::size_t k = 0; k < buffer.size(); ++k) {
                           allNew = allNew && buffer[k] == fresh[k];
                           foreign = foreign || (buffer[k] != old[k] && buffer[k] != fresh[k]);
                       }
                       before.add(old);
                       at = offset + old.size();
                       return 0;
                   });
    if (read == Read::VisitFailed) {
        return reader.visitError();
    }
    if (read != Read::Whole) {
        return EIO;
    }
    if (const int error = digestUpTo(header.fileSize); error != 0) {
        return error;
    }
    if (foreign || before.value() != reader.digest()) {
        fit = Fit::Foreign;
    } else {
        fit = allNew ? Fit::Finished : Fit::Torn;
    }
    return 0;
}

// A regular file under a journal's name: anything else (a pipe, a link) is
// not ours and is left alone.
bool isJournalFile(const fs::path& path)
{
    std::error_code ec;
    return fs::symlink_status(path, ec).type() == fs::file_type::regular;
}

// Held while a journal is looked at and removed: a save still running holds
// it, and its journal is left alone. Taken on the file the name leads to
// once locked: a journal opened just before its save removed it, and whose
// name a later save has taken again, is not that save's journal.
bool lockJournal(const fs::path& journal, os::File& lock)
{
    return isJournalFile(journal) && lock.openForReading(journal) == 0 && LockedUnderItsName(lock, journal) == 0;
}

// Closed first: Windows removes no open file.
void removeJournal(const fs::path& journal, os::File& lock)
{
    (void)lock.close();
    os::RemoveQuietly(journal);
}

// Moved into the kept folder under a name not yet taken there; where it is
// now, which is where it was when it cannot be moved.
fs::path keepAside(const fs::path& journal, os::File& lock)
{
    const fs::path folder = KeptJournalFolder();
    std::error_code ec;
    if (fs::create_directories(folder, ec)) {
        fs::permissions(folder, fs::perms::owner_all, ec);
    }
    // Moved while still locked, so that no save of the file meets it in
    // between; Windows renames no open file.
#ifdef _WIN32
    (void)lock.close();
#endif
    const std::string stem = journal.stem().string();
    for (int k = 1; k < 100; ++k) {
        const fs::path kept = folder / (stem + (k == 1 ? "" : "." + std::to_string(k)) + ".journal");
        const int error = os::RenameNoReplace(journal, kept);
        if (error == 0) {
            (void)lock.close();
            (void)os::SyncFolder(folder);
            (void)os::SyncFolder(journal.parent_path());
            return kept;
        }
        if (error != EEXIST) {
            break;
        }
    }
    return journal;
}

std::string changedSinceNotice(std::string_view name, const fs::path& kept)
{
    return QuotedFileName(name) +
        ": 지난번 저장이 끝나지 않았습니다. 그 뒤에 다른 프로그램이 파일을 바꿔서 되돌리지 않았습니다. 되돌리기 "
        "기록은 " +
        PathText(kept) + "에 남겨 두었습니다.";
}

std::string damagedNotice(std::string_view name, const fs::path& kept)
{
    return QuotedFileName(name) +
        ": 지난번 저장이 끝나지 않았을 수 있는데, 그 되돌리기 기록이 손상되어 쓰지 않았습니다. 파일에 끝나지 않은 "
        "저장의 일부가 남아 있을 수 있습니다. 손상된 기록은 " +
        PathText(kept) + "에 남겨 두었습니다.";
}

// What the journal at `journal` says about the file at `path`, already known
// to be the journal's own file.
Status restore(const fs::path& journal, os::File& lock, const JournalHeader& header, const fs::path& path,
               std::string_view name, std::string& notice)
{
    os::File target;
    os::FileInfo info;
    Fit fit = Fit::Foreign;
    int error = target.openForRewrite(path);
    if (error == 0) {
        error = target.info(info);
    }
    if (error == 0 && info.size == header.fileSize) {
        error = checkFit(journal, target, fit);
    }
    if (error == 0 && fit == Fit::Foreign) {
        // Written over by another program since: the old bytes would make a
        // file nobody wrote.
        notice = changedSinceNotice(name, keepAside(journal, lock));
        return Status::success();
    }
    if (error == 0 && fit == Fit::Finished) {
        // Every new byte is there, but the killed save never synced them: on
        // disk first, or a power loss once the journal is gone could tear them.
        error = target.flushToDisk();
        if (error == 0) {
            removeJournal(journal, lock);
            return Status::success();
        }
    }
    if (error == 0) {
        error = PutOldBytesBack(journal, target);
    }
    if (error != 0) {
        return Status::failure(QuotedFileName(name) + " " + kCannotOpen +
                               ": 지난번 저장이 끝나지 않았는데, 저장하기 전의 내용으로 되돌리지 못했습니다: " +
                               DescribeSystemError(error) + " 되돌리기 기록은 " + PathText(journal) +
                               "에 남겨 두었습니다.");
    }
    removeJournal(journal, lock);
    notice = QuotedFileName(name) +
        ": 지난번 저장이 끝나지 않았습니다. 중간까지 쓴 부분을 되돌려서, 파일은 저장하기 전의 내용 그대로입니다.";
    return Status::success();
}

// A file in `folder` that is the file `id`: a save renamed since its journal
// was made.
std::optional<fs::path> findByIdentity(const fs::path& folder, const os::FileId& id)
{
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        os::FileId found;
        if (it->is_regular_file(ec) && os::IdentityOfPath(it->path(), found) == 0 && found == id) {
            return it->path();
        }
    }
    return std::nullopt;
}

} // namespace

Status ApplyJournalOfFile(std::string_view gameName, std::string& notice)
{
    notice.clear();
    const fs::path folder = JournalFolder();
    const std::optional<fs::path> path = ResolveGamePath(gameName);
    os::FileId id;
    if (folder.empty() || !path || os::IdentityOfPath(*path, id) != 0) {
        return Status::success();
    }
    // Found by the file's identity, whatever its name is now.
    const fs::path journal = JournalPathFor(folder, id);
    os::File lock;
    if (!lockJournal(journal, lock)) {
        return Status::success();
    }
    JournalHeader header;
    const Read read = JournalReader().run(journal, header, {});
    if (read == Read::Unfinished) {
        removeJournal(journal, lock);
        return Status::success();
    }
    if (read != Read::Whole || !(header.id == id)) {
        notice = damagedNotice(gameName, keepAside(journal, lock));
        return Status::success();
    }
    return restore(journal, lock, header, *path, gameName, notice);
}

std::vector<std::string> ApplyEveryJournal()
{
    std::vector<std::string> notices;
    const fs::path folder = JournalFolder();
    std::error_code ec;
    if (folder.empty() || !fs::is_directory(folder, ec)) {
        return notices;
    }
    std::vector<fs::path> journals;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() == ".journal") {
            journals.push_back(it->path());
        }
    }
    for (const fs::path& journal : journals) {
        os::File lock;
        if (!lockJournal(journal, lock)) {
            continue;
        }
        JournalHeader header;
        const Read read = JournalReader().run(journal, header, {});
        if (read == Read::Unfinished) {
            removeJournal(journal, lock);
            continue;
        }
        if (read != Read::Whole) {
            const std::string name = header.path.empty() ? PathText(journal.filename()) : header.path;
            notices.push_back(damagedNotice(name, keepAside(journal, lock)));
            continue;
        }
        fs::path path(std::u8string(header.path.begin(), header.path.end()));
        os::FileId id;
        const bool nameTaken = os::IdentityOfPath(path, id) == 0;
        if (!nameTaken || !(id == header.id)) {
            // Renamed within its folder since, or gone.
            const std::optional<fs::path> renamed = findByIdentity(path.parent_path(), header.id);
            if (!renamed) {
                if (nameTaken) {
                    // Another file under its name, and the file itself gone.
                    notices.push_back(changedSinceNotice(header.path, keepAside(journal, lock)));
                } else {
                    // Kept where it is: the file may come back (a disk not
                    // plugged in, a name given back), and loading it under
                    // any name puts it back.
                    notices.push_back(QuotedFileName(header.path) +
                                      ": 지난번 저장이 끝나지 않았는데, 그 파일을 찾지 못했습니다. 되돌리기 기록은 " +
                                      PathText(journal) +
                                      "에 남겨 두었고, 그 파일을 다시 불러오면 저장하기 전의 내용으로 되돌립니다.");
                }
                continue;
            }
            path = *renamed;
        }
        std::string notice;
        const Status restored = restore(journal, lock, header, path, PathText(path), notice);
        if (!restored) {
            notices.push_back(restored.message);
        } else if (!notice.empty()) {
            notices.push_back(notice);
        }
    }
    return notices;
}

void RemoveKeptJournals(const os::FileId& id)
{
    const fs::path folder = KeptJournalFolder();
    std::error_code ec;
    if (folder.empty() || !fs::is_directory(folder, ec)) {
        return;
    }
    const std::string stem = JournalStem(id);
    std::vector<fs::path> stale;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.starts_with(stem + ".") && it->is_regular_file(ec)) {
            stale.push_back(it->path());
        }
    }
    for (const fs::path& path : stale) {
        os::RemoveQuietly(path);
    }
}

} // namespace karben
