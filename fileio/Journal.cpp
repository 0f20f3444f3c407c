#include "fileio/Journal.h"

#include "fileio/ChunkWriter.h"
#include "fileio/FileMessages.h"
#include "fileio/JournalFormat.h"
#include "textconv/QuotedText.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <system_error>
#include <thread>

namespace karben {

namespace fs = std::filesystem;
using namespace journal;

namespace {

// A journal taken by another instance's restore between its create and its
// lock is made again; that restore removes it within moments.
constexpr int kMakeAttempts = 50;

} // namespace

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

Status SaveJournal::failed(int error) const
{
    const fs::path folder = m_path.empty() ? JournalFolder() : m_path.parent_path();
    return Status::failure(QuotedFileName(m_gameName) + " " + kCannotSave + ": 저장이 중간에 끊길 때 되돌릴 기록을 " +
                           PathText(folder) + " 폴더에 남기지 못했습니다: " + DescribeSystemError(error) +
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
    m_path = JournalPathFor(folder, m_id);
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
            error = LockedUnderItsName(m_file, m_path);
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
    PutU64(header, kWriting);
    std::size_t done = 0;
    if (const int written = m_file.write(header, done); written != 0) {
        return failed(written);
    }
    header.clear();
    PutU64(header, m_id.device);
    PutU64(header, m_id.file);
    PutU64(header, m_id.birth);
    PutU64(header, m_fileSize);
    PutText(header, PathText(fs::absolute(m_target, ec)), kMaxNameBytes);
    PutText(header, m_gameName, kMaxNameBytes);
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
        PutU64(head, offset + from);
        PutU64(head, length);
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
    PutU64(tail, kEndMark);
    PutU64(tail, m_entries);
    PutU64(tail, wholeFile[0]);
    PutU64(tail, wholeFile[1]);
    if (Status status = put(tail); !status) {
        return status;
    }
    tail.clear();
    PutU64(tail, m_sum.value());
    std::size_t done = 0;
    int error = m_file.write(tail, done);
    if (error == 0) {
        error = m_file.flushToDisk();
    }
    // Whole on disk first, then marked ready: a journal cut off before its
    // mark is one whose save never began.
    tail.clear();
    PutU64(tail, kReady);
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
    return m_path.empty() || PutOldBytesBack(m_path, file, upTo) == 0;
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

} // namespace karben
