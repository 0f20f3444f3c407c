/*
 * Before a save overwrites parts of a file, the old bytes go to a side file named after that
 * file's identity, from which a failed or killed save is undone. The writing side adds ranges in
 * ascending order, commits, and only then may the target change; afterwards the journal is
 * removed, or put back first. The restoring side checks a whole journal in one pass before later
 * passes compare it with the target or copy from it. A lock on the journal keeps a restore away
 * from a save still running.
 */
#include "fileio/Journal.h"

#include "fileio/Checksum.h"
#include "fileio/ChunkWriter.h"
#include "fileio/FileMessages.h"
#include "fileio/GamePath.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <system_error>

namespace karben {

namespace fs = std::filesystem;

namespace {

// The layout, little-endian: "KARBENJ1", the file's device, id, birth time
// and size, its path and game name (a 32-bit length each), then entries of
// offset, length and the old bytes, then the end mark, the entry count, the
// sum of the new bytes and the sum of everything before it.
constexpr std::array<std::uint8_t, 8> kMagic{'K', 'A', 'R', 'B', 'E', 'N', 'J', '1'};
// Stands where an entry's offset would. No entry can start here, as even one byte would end past
// the largest 64-bit size.
constexpr std::uint64_t kEndMark = ~std::uint64_t{0};
// Kept on both sides: putText cuts to it, and the reader refuses more, so a damaged length cannot
// ask for a huge string.
constexpr std::uint32_t kMaxNameBytes = 1 << 15;

void putU64(std::vector<std::uint8_t>& out, std::uint64_t value)
{
    for (int k = 0; k < 8; ++k) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * k)));
    }
}

void putText(std::vector<std::uint8_t>& out, std::string_view text)
{
    // The stored length is that of the cut text, so the reader stays in step with what follows.
    const auto length = static_cast<std::uint32_t>(std::min<std::size_t>(text.size(), kMaxNameBytes));
    for (int k = 0; k < 4; ++k) {
        out.push_back(static_cast<std::uint8_t>(length >> (8 * k)));
    }
    out.insert(out.end(), text.begin(), text.begin() + length);
}

// Sixteen digits, filled from the right: 47 gives 'f' (47 & 15), then '2' (47 >> 4), and the rest
// stay '0'.
std::string hex(std::uint64_t value)
{
    constexpr char kDigits[] = "0123456789abcdef";
    std::string text(16, '0');
    for (int k = 15; k >= 0; --k, value >>= 4) {
        text[static_cast<std::size_t>(k)] = kDigits[value & 15];
    }
    return text;
}

// Named by identity and not by path, so a file that was renamed, or is reached by another
// spelling, still finds its journal.
fs::path journalPathFor(const fs::path& folder, const os::FileId& id)
{
    return folder / (hex(id.device) + "-" + hex(id.file) + "-" + hex(id.birth) + ".journal");
}

std::string pathText(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

struct JournalHeader {
    os::FileId id;
    std::uint64_t fileSize = 0;
    std::string path;
    std::string gameName;
};

// Damaged also covers a journal that cannot be opened or read. VisitFailed says nothing against
// the journal: the callback returned an error.
enum class Read { Whole, Damaged, VisitFailed };

// One pass over a journal, checked as it is read: every length against what
// is left, every range inside the file and after the last. `visit` gets the
// old bytes a piece at a time.
class JournalReader {
public:
    using Visit = std::function<int(std::uint64_t offset, std::span<const std::uint8_t> old)>;

    // Good for one run per reader, since the sum is never reset. `visit` sees bytes before the
    // final sum is checked, so a restore after a kill first makes a pass with an empty `visit`.
    Read run(const fs::path& path, JournalHeader& header, const Visit& visit)
    {
        os::FileInfo info;
        if (m_file.openForReading(path) != 0 || m_file.info(info) != 0 || info.kind != os::FileKind::Regular) {
            return Read::Damaged;
        }
        m_left = info.size;
        std::array<std::uint8_t, kMagic.size()> magic{};
        if (!bytes(magic) || magic != kMagic || !u64(header.id.device) || !u64(header.id.file) ||
            !u64(header.id.birth) || !u64(header.fileSize) || !text(header.path) || !text(header.gameName)) {
            return Read::Damaged;
        }
        const auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(kChunkSize);
        std::uint64_t entries = 0;
        std::uint64_t nextFree = 0;
        while (true) {
            std::uint64_t offset = 0;
            std::uint64_t length = 0;
            if (!u64(offset)) {
                return Read::Damaged;
            }
            if (offset == kEndMark) {
                break;
            }
            // The length is held against the file size first, so the subtraction cannot wrap. In a
            // file of 100 bytes, offset 90 with length 20 is refused because 90 > 80. An entry may
            // start right at the end of the last one, but not before it.
            if (!u64(length) || length == 0 || offset < nextFree || length > header.fileSize ||
                offset > header.fileSize - length || length > m_left) {
                return Read::Damaged;
            }
            for (std::uint64_t done = 0; done < length;) {
                // A long entry reaches `visit` in several calls, each with its own offset in the
                // file.
                const std::span<std::uint8_t> piece(buffer.get(),
                                                    static_cast<std::size_t>(std::min(length - done, kChunkSize)));
                if (!bytes(piece)) {
                    return Read::Damaged;
                }
                if (visit) {
                    if (const int error = visit(offset + done, piece); error != 0) {
                        m_visitError = error;
                        return Read::VisitFailed;
                    }
                }
                done += piece.size();
            }
            nextFree = offset + length;
            ++entries;
        }
        std::uint64_t count = 0;
        std::uint64_t stored = 0;
        if (!u64(count) || !u64(m_newSum)) {
            return Read::Damaged;
        }
        // Taken before the stored sum is read, because u64 adds every byte it reads to m_sum.
        const std::uint64_t sum = m_sum.value();
        if (!u64(stored) || stored != sum || count != entries || m_left != 0) {
            return Read::Damaged;
        }
        return Read::Whole;
    }

    [[nodiscard]] std::uint64_t newSum() const { return m_newSum; }
    [[nodiscard]] int visitError() const { return m_visitError; }

private:
    // All or nothing. Every read of the journal goes through here, which keeps m_left and m_sum in
    // step with the file position.
    bool bytes(std::span<std::uint8_t> out)
    {
        std::size_t got = 0;
        if (out.size() > m_left || m_file.read(out, got) != 0 || got != out.size()) {
            return false;
        }
        m_left -= out.size();
        m_sum.add(out);
        return true;
    }
    bool u64(std::uint64_t& value)
    {
        std::array<std::uint8_t, 8> raw{};
        if (!bytes(raw)) {
            return false;
        }
        value = 0;
        for (int k = 7; k >= 0; --k) {
            value = value << 8 | raw[static_cast<std::size_t>(k)];
        }
        return true;
    }
    bool text(std::string& out)
    {
        std::array<std::uint8_t, 4> raw{};
        if (!bytes(raw)) {
            return false;
        }
        // The top byte is widened to unsigned first: shifted as an int, a value of 128 or more
        // would reach the sign bit.
        const std::uint32_t length = raw[0] | raw[1] << 8 | raw[2] << 16 | std::uint32_t{raw[3]} << 24;
        if (length > kMaxNameBytes || length > m_left) {
            return false;
        }
        out.resize(length);
        return bytes(std::span(reinterpret_cast<std::uint8_t*>(out.data()), out.size()));
    }

    os::File m_file;
    std::uint64_t m_left = 0;
    Checksum m_sum;
    std::uint64_t m_newSum = 0;
    int m_visitError = 0;
};

// Writes the journal's old bytes before `upTo` into `target`, flushed. 0 or
// an errno value.
int applyJournal(const fs::path& journal, os::File& target, std::uint64_t upTo = ~std::uint64_t{0})
{
    JournalHeader header;
    JournalReader reader;
    const Read read = reader.run(journal, header, [&](std::uint64_t offset, std::span<const std::uint8_t> old) {
        // Only a piece's start counts. With upTo 5000, a piece of 4096 bytes at 4096 is written
        // whole; past 5000 it puts back what is there already. Skipped pieces return 0 so that the
        // journal is still read and checked to its end.
        if (offset >= upTo) {
            return 0;
        }
        std::size_t done = 0;
        const int error = target.seekTo(offset);
        return error != 0 ? error : target.write(old, done);
    });
    if (read == Read::VisitFailed) {
        return reader.visitError();
    }
    if (read == Read::Damaged) {
        return EIO;
    }
    // Callers remove the journal after a 0, so the old bytes must be on disk by then.
    return target.flushToDisk();
}

// The file already holds every new byte the journal's save was to write: it
// finished, and only the journal's removal did not.
bool holdsTheNewBytes(const fs::path& journal, os::File& target)
{
    JournalHeader header;
    JournalReader reader;
    Checksum now;
    std::vector<std::uint8_t> buffer;
    // The journal holds only a sum of the new bytes, so the same ranges are read from the target
    // in the same order and summed. A target that cannot be read, or ends too early, counts as not
    // holding them.
    const Read read = reader.run(journal, header, [&](std::uint64_t offset, std::span<const std::uint8_t> old) {
        buffer.resize(old.size());
        std::size_t got = 0;
        int error = target.seekTo(offset);
        if (error == 0) {
            error = target.read(buffer, got);
        }
        if (error == 0 && got != old.size()) {
            error = EIO;
        }
        now.add(buffer);
        return error;
    });
    return read == Read::Whole && now.value() == reader.newSum();
}

// Locks a journal just created; EAGAIN when the name no longer leads to it.
int lockedUnderItsName(os::File& file, const fs::path& path)
{
    os::FileId mine;
    os::FileId named;
    int error = file.tryLock();
    // Locked before the name is checked: a restore removes a journal only while holding this lock,
    // so the answer stays true afterwards.
    if (error == 0) {
        error = file.identity(mine);
    }
    if (error == 0) {
        error = os::IdentityOfPath(path, named);
    }
    if (error == 0 && !(named == mine)) {
        error = EAGAIN;
    }
    return error;
}

// Held while a journal is looked at and removed: a save still running holds
// it, and its journal is left alone.
bool lockJournal(const fs::path& journal, os::File& lock)
{
    // False both when the journal cannot be opened and when the lock is taken; callers leave it
    // alone either way. The lock must stay open until they are done.
    return lock.openForReading(journal) == 0 && lock.tryLock() == 0;
}

// Closed first: Windows removes no open file.
void removeJournal(const fs::path& journal, os::File& lock)
{
    (void)lock.close();
    os::RemoveQuietly(journal);
}

// What the journal at `journal` says about the file at `path`, already known
// to be the journal's own file.
Status restore(const fs::path& journal, os::File& lock, const JournalHeader& header, const fs::path& path,
               std::string_view name, std::string& notice)
{
    os::File target;
    os::FileInfo info;
    int error = target.openForRewrite(path);
    if (error == 0) {
        error = target.info(info);
    }
    if (error == 0 && info.size != header.fileSize) {
        // Written over by another program since: the old bytes would not fit it.
        removeJournal(journal, lock);
        notice = std::string(name) +
            ": 지난번 저장이 끝나지 않았습니다. 그 뒤에 다른 프로그램이 파일을 바꿔서 되돌리지 않았습니다.";
        return Status::success();
    }
    // Asked before anything is put back, or a save that finished would be undone. No notice is
    // given, as nothing was lost.
    if (error == 0 && holdsTheNewBytes(journal, target)) {
        removeJournal(journal, lock);
        return Status::success();
    }
    if (error == 0) {
        // How far the killed save came is not recorded, so every entry is applied; where the old
        // bytes still stand this changes nothing. For the same reason a failed attempt can be
        // repeated from the journal that is kept.
        error = applyJournal(journal, target);
    }
    if (error != 0) {
        return Status::failure(std::string(name) + " " + kCannotOpen +
                               ": 지난번 저장이 끝나지 않았는데, 저장하기 전의 내용으로 되돌리지 못했습니다: " +
                               DescribeSystemError(error) + " 되돌리기 기록은 " + pathText(journal) +
                               "에 남겨 두었습니다.");
    }
    removeJournal(journal, lock);
    notice = std::string(name) +
        ": 지난번 저장이 끝나지 않았습니다. 중간까지 쓴 부분을 되돌려서, 파일은 저장하기 전의 내용 그대로입니다.";
    return Status::success();
}

} // namespace

// Empty when no usable variable is set: a save that has changes to journal then fails with ENOENT,
// and the restores find nothing to do. A relative XDG_STATE_HOME is passed over for HOME, so
// "/home/x" gives "/home/x/.local/state/karben".
fs::path JournalFolder()
{
#ifdef _WIN32
    if (const wchar_t* local = _wgetenv(L"LOCALAPPDATA"); local != nullptr && *local != 0) {
        return fs::path(local) / "karben";
    }
    return {};
#else
    if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && *state == '/') {
        return fs::path(state) / "karben";
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/') {
        return fs::path(home) / ".local" / "state" / "karben";
    }
    return {};
#endif
}

// Touches no disk. The journal is created by the first add, so a save without changes leaves none.
SaveJournal::SaveJournal(std::string_view gameName, const fs::path& path, const os::FileId& id, std::uint64_t fileSize)
    : m_gameName(gameName), m_target(path), m_id(id), m_fileSize(fileSize)
{}

// Before the commit the target is unchanged and the journal is of no use. A committed one is left,
// as it may be the only way back.
SaveJournal::~SaveJournal()
{
    if (!m_committed) {
        remove();
    }
}

// Used only up to the commit, before the first new byte, which is why the message can say the file
// was not changed.
Status SaveJournal::failed(int error) const
{
    const fs::path folder = m_path.empty() ? JournalFolder() : m_path.parent_path();
    return Status::failure(m_gameName + " " + kCannotSave + ": 저장이 중간에 끊길 때 되돌릴 기록을 " +
                           pathText(folder) + " 폴더에 남기지 못했습니다: " + DescribeSystemError(error) +
                           " 파일은 바꾸지 않았습니다.");
}

Status SaveJournal::begin()
{
    const fs::path folder = JournalFolder();
    if (folder.empty()) {
        return failed(ENOENT);
    }
    std::error_code ec;
    if (fs::create_directories(folder, ec)) {
        // Only the owner reads the old bytes of their saves.
        fs::permissions(folder, fs::perms::owner_all, ec);
        // The new folder's entry is stored in its parent; unflushed, a power loss could take the
        // folder and the journal in it.
        if (const int error = os::SyncFolder(folder.parent_path()); error != 0) {
            return failed(error);
        }
    } else if (ec) {
        return failed(ec.value());
    }
    // From here a non-empty m_path means that this save has a journal; add, commit, putBack and
    // remove all go by it.
    m_path = journalPathFor(folder, m_id);
    // Locked while the save runs: a restore in another instance leaves it
    // alone. One that came between the create and the lock took the empty
    // journal for a damaged one and removed it: made again then.
    int error = EAGAIN;
    for (int attempt = 0; attempt < 3 && error == EAGAIN; ++attempt) {
        error = m_file.createNew(m_path);
        if (error == EEXIST) {
            // Cleared so that the destructor does not remove the other save's journal.
            m_path.clear();
            return Status::failure(m_gameName + " " + kCannotSave +
                                   ": 끝나지 않은 다른 저장의 되돌리기 기록이 남아 있습니다. '다시 읽기'로 다시 "
                                   "불러온 뒤 저장해 주세요.");
        }
        if (error == 0) {
            error = lockedUnderItsName(m_file, m_path);
            // Ours, but it could not be locked or looked at: not left behind.
            if (error != 0 && error != EAGAIN) {
#ifdef _WIN32
                (void)m_file.close(); // Windows removes no open file
#endif
                os::RemoveQuietly(m_path);
            }
        }
        if (error != 0) {
            (void)m_file.close();
        }
    }
    if (error != 0) {
        // The name may belong to another journal by now, so the destructor must not remove it.
        m_path.clear();
        return failed(error);
    }
    std::vector<std::uint8_t> header(kMagic.begin(), kMagic.end());
    putU64(header, m_id.device);
    putU64(header, m_id.file);
    putU64(header, m_id.birth);
    putU64(header, m_fileSize);
    // Made absolute because RestoreUnfinishedSaves may run from a different current directory.
    putText(header, pathText(fs::absolute(m_target, ec)));
    putText(header, m_gameName);
    return put(header);
}

// Everything before the final sum is written through here, so that the sum covers it.
Status SaveJournal::put(std::span<const std::uint8_t> bytes)
{
    m_sum.add(bytes);
    std::size_t done = 0;
    if (const int error = m_file.write(bytes, done); error != 0) {
        return failed(error);
    }
    return Status::success();
}

// Offsets must rise without overlap, or the reader takes the journal for damaged. Of `replacement`
// only the sum is kept, for holdsTheNewBytes.
Status SaveJournal::add(std::uint64_t offset, std::span<const std::uint8_t> old,
                        std::span<const std::uint8_t> replacement)
{
    if (m_path.empty()) {
        if (Status begun = begin(); !begun) {
            return begun;
        }
    }
    std::vector<std::uint8_t> head;
    putU64(head, offset);
    putU64(head, old.size());
    if (Status status = put(head); !status) {
        return status;
    }
    m_newSum.add(replacement);
    ++m_entries;
    return put(old);
}

Status SaveJournal::commit()
{
    // No entry was added, so nothing will be overwritten and there is nothing to undo.
    if (m_path.empty()) {
        return Status::success();
    }
    std::vector<std::uint8_t> tail;
    putU64(tail, kEndMark);
    putU64(tail, m_entries);
    putU64(tail, m_newSum.value());
    if (Status status = put(tail); !status) {
        return status;
    }
    tail.clear();
    putU64(tail, m_sum.value());
    // Written past put: the sum does not cover its own bytes.
    std::size_t done = 0;
    int error = m_file.write(tail, done);
    if (error == 0) {
        error = m_file.flushToDisk();
    }
    if (error == 0) {
        // Flushing the file does not secure its name; the folder's entry needs a flush of its own.
        error = os::SyncFolder(m_path.parent_path());
    }
    if (error != 0) {
        return failed(error);
    }
    m_committed = true;
    return Status::success();
}

// Reads the journal back by its path while m_file still holds the lock. On false the caller must
// keep the journal for the next load.
bool SaveJournal::putBack(os::File& file, std::uint64_t upTo)
{
    return m_path.empty() || applyJournal(m_path, file, upTo) == 0;
}

// Harmless when repeated, as the destructor does after an explicit call: the empty m_path ends it.
void SaveJournal::remove()
{
    if (m_path.empty()) {
        return;
    }
#ifdef _WIN32
    // Windows removes no open file.
    (void)m_file.close();
    os::RemoveQuietly(m_path);
#else
    // Gone before the lock is: no restore can take it up afterwards.
    os::RemoveQuietly(m_path);
    (void)m_file.close();
#endif
    m_path.clear();
    m_committed = false;
}

Status RestoreUnfinishedSave(std::string_view gameName, std::string& notice)
{
    notice.clear();
    const fs::path folder = JournalFolder();
    const std::optional<fs::path> path = ResolveGamePath(gameName);
    os::FileId id;
    if (folder.empty() || !path || os::IdentityOfPath(*path, id) != 0) {
        return Status::success();
    }
    const fs::path journal = journalPathFor(folder, id);
    std::error_code ec;
    if (!fs::exists(journal, ec)) {
        return Status::success();
    }
    os::File lock;
    if (!lockJournal(journal, lock)) {
        return Status::success();
    }
    JournalHeader header;
    // A journal is whole on disk before its save changes the target, so a damaged one belongs to a
    // save that had changed nothing and can go.
    if (JournalReader().run(journal, header, {}) != Read::Whole || !(header.id == id)) {
        removeJournal(journal, lock);
        return Status::success();
    }
    return restore(journal, lock, header, *path, gameName, notice);
}

std::vector<std::string> RestoreUnfinishedSaves()
{
    std::vector<std::string> notices;
    const fs::path folder = JournalFolder();
    std::error_code ec;
    if (folder.empty() || !fs::is_directory(folder, ec)) {
        return notices;
    }
    // Listed first, because the loop below removes files from the folder being walked.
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
        if (JournalReader().run(journal, header, {}) != Read::Whole) {
            removeJournal(journal, lock);
            continue;
        }
        const fs::path path(std::u8string(header.path.begin(), header.path.end()));
        os::FileId id;
        // A missing file, or another one now at the path, is not what the journal describes.
        if (os::IdentityOfPath(path, id) != 0 || !(id == header.id)) {
            // Kept while the file's folder is away (a disk not plugged in);
            // never applied to another file.
            if (fs::is_directory(path.parent_path(), ec)) {
                removeJournal(journal, lock);
            }
            continue;
        }
        std::string notice;
        // The stored full path serves as the name in messages here.
        const Status restored = restore(journal, lock, header, path, header.path, notice);
        if (!restored) {
            notices.push_back(restored.message);
        } else if (!notice.empty()) {
            notices.push_back(notice);
        }
    }
    return notices;
}

} // namespace karben
