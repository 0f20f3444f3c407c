#include "fileio/Journal.h"

#include "fileio/Checksum.h"
#include "fileio/ChunkWriter.h"
#include "fileio/FileMessages.h"
#include "fileio/GamePath.h"
#include "textconv/QuotedText.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>

namespace karben {

namespace fs = std::filesystem;

namespace {

// The layout, little-endian: "KARBENJ2", its state (8 bytes: 0 while it is
// written, "APPLY" once it is whole and on disk, so one cut short before the
// save's first byte is told from a damaged one), the file's device, id, birth
// time and size, its path and game name (a 32-bit length each), then entries
// of offset, length, the old bytes and the new bytes, then the end mark, the
// entry count, the digest of the whole file as it was before the save, and the
// sum of everything after the state.
constexpr std::array<std::uint8_t, 8> kMagic{'K', 'A', 'R', 'B', 'E', 'N', 'J', '2'};
constexpr std::uint64_t kWriting = 0;
constexpr std::uint64_t kReady = 0x594C505041; // "APPLY"
constexpr std::uint64_t kEndMark = ~std::uint64_t{0};
constexpr std::uint32_t kMaxNameBytes = 1 << 15;
// A journal taken by another instance's restore between its create and its
// lock is made again; that restore removes it within moments.
constexpr int kMakeAttempts = 50;

void putU64(std::vector<std::uint8_t>& out, std::uint64_t value)
{
    for (int k = 0; k < 8; ++k) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * k)));
    }
}

void putText(std::vector<std::uint8_t>& out, std::string_view text)
{
    const auto length = static_cast<std::uint32_t>(std::min<std::size_t>(text.size(), kMaxNameBytes));
    for (int k = 0; k < 4; ++k) {
        out.push_back(static_cast<std::uint8_t>(length >> (8 * k)));
    }
    out.insert(out.end(), text.begin(), text.begin() + length);
}

std::string hex(std::uint64_t value)
{
    constexpr char kDigits[] = "0123456789abcdef";
    std::string text(16, '0');
    for (int k = 15; k >= 0; --k, value >>= 4) {
        text[static_cast<std::size_t>(k)] = kDigits[value & 15];
    }
    return text;
}

std::string journalStem(const os::FileId& id)
{
    return hex(id.device) + "-" + hex(id.file) + "-" + hex(id.birth);
}

fs::path journalPathFor(const fs::path& folder, const os::FileId& id)
{
    return folder / (journalStem(id) + ".journal");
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

enum class Read {
    Whole,
    Unfinished, // cut short before it was whole: the save wrote nothing yet
    Damaged,
    VisitFailed,
};

// One pass over a journal, checked as it is read: every length against what
// is left, every range inside the file and after the last. `visit` gets each
// entry's old and new bytes.
class JournalReader {
public:
    using Visit = std::function<int(std::uint64_t offset, std::span<const std::uint8_t> old,
                                    std::span<const std::uint8_t> fresh)>;

    Read run(const fs::path& path, JournalHeader& header, const Visit& visit)
    {
        os::FileInfo info;
        if (m_file.openForReading(path) != 0 || m_file.info(info) != 0 || info.kind != os::FileKind::Regular) {
            return Read::Damaged;
        }
        m_left = info.size;
        std::array<std::uint8_t, kMagic.size()> magic{};
        std::uint64_t state = 0;
        // Made, not yet whole: nothing of the save was written before it was.
        if (m_left < magic.size() + 8) {
            return m_left == 0 ? Read::Unfinished : Read::Damaged;
        }
        if (!bytes(magic) || magic != kMagic || !u64(state)) {
            return Read::Damaged;
        }
        if (state == kWriting) {
            return Read::Unfinished;
        }
        if (state != kReady) {
            return Read::Damaged;
        }
        m_sum = Checksum();
        if (!u64(header.id.device) || !u64(header.id.file) || !u64(header.id.birth) || !u64(header.fileSize) ||
            !text(header.path) || !text(header.gameName)) {
            return Read::Damaged;
        }
        std::vector<std::uint8_t> old;
        std::vector<std::uint8_t> fresh;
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
            if (!u64(length) || length == 0 || length > kChunkSize || offset < nextFree || length > header.fileSize ||
                offset > header.fileSize - length || length > m_left / 2) {
                return Read::Damaged;
            }
            old.resize(static_cast<std::size_t>(length));
            fresh.resize(static_cast<std::size_t>(length));
            if (!bytes(old) || !bytes(fresh)) {
                return Read::Damaged;
            }
            if (visit) {
                if (const int error = visit(offset, old, fresh); error != 0) {
                    m_visitError = error;
                    return Read::VisitFailed;
                }
            }
            nextFree = offset + length;
            ++entries;
        }
        std::uint64_t count = 0;
        if (!u64(count) || !u64(m_digest[0]) || !u64(m_digest[1])) {
            return Read::Damaged;
        }
        const std::uint64_t sum = m_sum.value();
        std::uint64_t stored = 0;
        if (!u64(stored) || stored != sum || count != entries || m_left != 0) {
            return Read::Damaged;
        }
        return Read::Whole;
    }

    // Of the whole file before the save; once run() gave Whole.
    [[nodiscard]] const Digest::Value& digest() const { return m_digest; }
    [[nodiscard]] int visitError() const { return m_visitError; }

private:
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
    Digest::Value m_digest{};
    int m_visitError = 0;
};

// Writes the journal's old bytes before `upTo` into `target`, flushed. 0 or
// an errno value.
int applyJournal(const fs::path& journal, os::File& target, std::uint64_t upTo = ~std::uint64_t{0})
{
    JournalHeader header;
    JournalReader reader;
    const Read read = reader.run(journal, header, [&](std::uint64_t offset, std::span<const std::uint8_t> old, auto) {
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
    if (read != Read::Whole) {
        return EIO;
    }
    return target.flushToDisk();
}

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

// Locks a journal just created; EAGAIN when the name no longer leads to it
// or another holds its lock, ENOENT when it was removed meanwhile.
int lockedUnderItsName(os::File& file, const fs::path& path)
{
    os::FileId mine;
    os::FileId named;
    int error = file.tryLock();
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
    return isJournalFile(journal) && lock.openForReading(journal) == 0 && lockedUnderItsName(lock, journal) == 0;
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
        pathText(kept) + "에 남겨 두었습니다.";
}

std::string damagedNotice(std::string_view name, const fs::path& kept)
{
    return QuotedFileName(name) +
        ": 지난번 저장이 끝나지 않았을 수 있는데, 그 되돌리기 기록이 손상되어 쓰지 않았습니다. 파일에 끝나지 않은 "
        "저장의 일부가 남아 있을 수 있습니다. 손상된 기록은 " +
        pathText(kept) + "에 남겨 두었습니다.";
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
        removeJournal(journal, lock);
        return Status::success();
    }
    if (error == 0) {
        error = applyJournal(journal, target);
    }
    if (error != 0) {
        return Status::failure(QuotedFileName(name) + " " + kCannotOpen +
                               ": 지난번 저장이 끝나지 않았는데, 저장하기 전의 내용으로 되돌리지 못했습니다: " +
                               DescribeSystemError(error) + " 되돌리기 기록은 " + pathText(journal) +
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

fs::path KeptJournalFolder()
{
    const fs::path folder = JournalFolder();
    return folder.empty() ? folder : folder / "kept";
}

SaveJournal::SaveJournal(std::string_view gameName, const fs::path& path, const os::FileId& id, std::uint64_t fileSize)
    : m_gameName(gameName), m_target(path), m_id(id), m_fileSize(fileSize)
{}

SaveJournal::~SaveJournal()
{
    if (!m_committed) {
        remove();
    }
}

Status SaveJournal::failed(int error) const
{
    const fs::path folder = m_path.empty() ? JournalFolder() : m_path.parent_path();
    return Status::failure(QuotedFileName(m_gameName) + " " + kCannotSave + ": 저장이 중간에 끊길 때 되돌릴 기록을 " +
                           pathText(folder) + " 폴더에 남기지 못했습니다: " + DescribeSystemError(error) +
                           " 파일은 바꾸지 않았습니다.");
}

Status SaveJournal::begin()
{
    const fs::path folder = JournalFolder();
    if (folder.empty()) {
#ifdef _WIN32
        const char* missing = "LOCALAPPDATA";
#else
        const char* missing = "HOME, XDG_STATE_HOME";
#endif
        return Status::failure(QuotedFileName(m_gameName) + " " + kCannotSave +
                               ": 저장이 중간에 끊길 때 되돌릴 기록을 남길 폴더가 없습니다: 환경 변수 " + missing +
                               "에 절대 경로가 설정되어 있지 않습니다. 파일은 바꾸지 않았습니다.");
    }
    std::error_code ec;
    if (fs::create_directories(folder, ec)) {
        // Only the owner reads the old bytes of their saves.
        fs::permissions(folder, fs::perms::owner_all, ec);
        if (const int error = os::SyncFolder(folder.parent_path()); error != 0) {
            return failed(error);
        }
    } else if (ec) {
        return failed(ec.value());
    }
    m_path = journalPathFor(folder, m_id);
    // Locked while the save runs: a restore in another instance leaves it
    // alone. One that came between the create and the lock took the empty
    // journal for one cut short and removes it: made again then.
    int error = EAGAIN;
    for (int attempt = 0; attempt < kMakeAttempts && (error == EAGAIN || error == ENOENT); ++attempt) {
        error = m_file.createOwnerOnly(m_path);
        if (error == EEXIST && attempt > 0 && attempt + 1 < kMakeAttempts) {
            // Ours, taken by a restore that is about to remove it.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            error = EAGAIN;
            continue;
        }
        if (error == EEXIST) {
            m_path.clear();
            return Status::failure(QuotedFileName(m_gameName) + " " + kCannotSave +
                                   ": 끝나지 않은 다른 저장의 되돌리기 기록이 남아 있습니다. 파일을 다시 불러온 "
                                   "뒤 저장해 주세요.");
        }
        if (error == 0) {
            error = lockedUnderItsName(m_file, m_path);
            // Ours, but it could not be locked or looked at: not left behind.
            if (error != 0 && error != EAGAIN && error != ENOENT) {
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
        m_path.clear();
        return failed(error);
    }
    std::vector<std::uint8_t> header(kMagic.begin(), kMagic.end());
    putU64(header, kWriting);
    std::size_t done = 0;
    if (const int written = m_file.write(header, done); written != 0) {
        return failed(written);
    }
    header.clear();
    putU64(header, m_id.device);
    putU64(header, m_id.file);
    putU64(header, m_id.birth);
    putU64(header, m_fileSize);
    putText(header, pathText(fs::absolute(m_target, ec)));
    putText(header, m_gameName);
    return put(header);
}

Status SaveJournal::put(std::span<const std::uint8_t> bytes)
{
    m_sum.add(bytes);
    std::size_t done = 0;
    if (const int error = m_file.write(bytes, done); error != 0) {
        return failed(error);
    }
    return Status::success();
}

Status SaveJournal::add(std::uint64_t offset, std::span<const std::uint8_t> old,
                        std::span<const std::uint8_t> replacement)
{
    if (m_path.empty()) {
        if (Status begun = begin(); !begun) {
            return begun;
        }
    }
    // An entry is at most a chunk: the reader holds one whole.
    for (std::size_t from = 0; from < old.size(); from += kChunkSize) {
        const std::size_t length = std::min(kChunkSize, old.size() - from);
        std::vector<std::uint8_t> head;
        putU64(head, offset + from);
        putU64(head, length);
        Status status = put(head);
        if (status) {
            status = put(old.subspan(from, length));
        }
        if (status) {
            status = put(replacement.subspan(from, length));
        }
        if (!status) {
            return status;
        }
        m_oldSum.add(old.subspan(from, length));
        ++m_entries;
    }
    return Status::success();
}

Status SaveJournal::commit(const Digest::Value& wholeFile)
{
    if (m_path.empty()) {
        return Status::success();
    }
    std::vector<std::uint8_t> tail;
    putU64(tail, kEndMark);
    putU64(tail, m_entries);
    putU64(tail, wholeFile[0]);
    putU64(tail, wholeFile[1]);
    if (Status status = put(tail); !status) {
        return status;
    }
    tail.clear();
    putU64(tail, m_sum.value());
    std::size_t done = 0;
    int error = m_file.write(tail, done);
    if (error == 0) {
        error = m_file.flushToDisk();
    }
    // Whole on disk first, then marked ready: a journal cut off before its
    // mark is one whose save never began.
    tail.clear();
    putU64(tail, kReady);
    if (error == 0) {
        error = m_file.seekTo(kMagic.size());
    }
    if (error == 0) {
        error = m_file.write(tail, done);
    }
    if (error == 0) {
        error = m_file.flushToDisk();
    }
    if (error == 0) {
        error = os::SyncFolder(m_path.parent_path());
    }
    if (error != 0) {
        return failed(error);
    }
    m_committed = true;
    return Status::success();
}

bool SaveJournal::putBack(os::File& file, std::uint64_t upTo)
{
    return m_path.empty() || applyJournal(m_path, file, upTo) == 0;
}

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
    const fs::path journal = journalPathFor(folder, id);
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
            const std::string name = header.path.empty() ? pathText(journal.filename()) : header.path;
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
                                      pathText(journal) +
                                      "에 남겨 두었고, 그 파일을 다시 불러오면 저장하기 전의 내용으로 되돌립니다.");
                }
                continue;
            }
            path = *renamed;
        }
        std::string notice;
        const Status restored = restore(journal, lock, header, path, pathText(path), notice);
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
    const std::string stem = journalStem(id);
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
