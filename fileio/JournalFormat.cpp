#include "fileio/JournalFormat.h"

#include "fileio/ChunkWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace karben {

namespace fs = std::filesystem;

namespace journal {

namespace {

std::string hex(std::uint64_t value)
{
    constexpr char kDigits[] = "0123456789abcdef";
    std::string text(16, '0');
    for (int k = 15; k >= 0; --k, value >>= 4) {
        text[static_cast<std::size_t>(k)] = kDigits[value & 15];
    }
    return text;
}

} // namespace

std::string JournalStem(const os::FileId& id)
{
    return hex(id.device) + "-" + hex(id.file) + "-" + hex(id.birth);
}

fs::path JournalPathFor(const fs::path& folder, const os::FileId& id)
{
    return folder / (JournalStem(id) + ".journal");
}

std::string PathText(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

Read JournalReader::run(const fs::path& path, JournalHeader& header, const Visit& visit)
{
    os::FileInfo info;
    if (m_file.openForReading(path) != 0 || m_file.info(info) != 0 || info.kind != os::FileKind::Regular) {
        return Read::Damaged;
    }
    m_fields.expect(info.size);
    m_fields.sumInto(&m_sum);
    std::array<std::uint8_t, kMagic.size()> magic{};
    std::uint64_t state = 0;
    // Made, not yet whole: nothing of the save was written before it was.
    if (m_fields.left() < magic.size() + 8) {
        return m_fields.left() == 0 ? Read::Unfinished : Read::Damaged;
    }
    if (!m_fields.bytes(magic) || magic != kMagic || !m_fields.u64(state)) {
        return Read::Damaged;
    }
    if (state == kWriting) {
        return Read::Unfinished;
    }
    if (state != kReady) {
        return Read::Damaged;
    }
    m_sum = Checksum();
    if (!m_fields.u64(header.id.device) || !m_fields.u64(header.id.file) || !m_fields.u64(header.id.birth) ||
        !m_fields.u64(header.fileSize) || !m_fields.text(header.path, kMaxNameBytes) ||
        !m_fields.text(header.gameName, kMaxNameBytes)) {
        return Read::Damaged;
    }
    std::vector<std::uint8_t> old;
    std::vector<std::uint8_t> fresh;
    std::uint64_t entries = 0;
    std::uint64_t nextFree = 0;
    while (true) {
        std::uint64_t offset = 0;
        std::uint64_t length = 0;
        if (!m_fields.u64(offset)) {
            return Read::Damaged;
        }
        if (offset == kEndMark) {
            break;
        }
        if (!m_fields.u64(length) || length == 0 || length > kChunkSize || offset < nextFree ||
            length > header.fileSize || offset > header.fileSize - length || length > m_fields.left() / 2) {
            return Read::Damaged;
        }
        old.resize(static_cast<std::size_t>(length));
        fresh.resize(static_cast<std::size_t>(length));
        if (!m_fields.bytes(old) || !m_fields.bytes(fresh)) {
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
    if (!m_fields.u64(count) || !m_fields.u64(m_digest[0]) || !m_fields.u64(m_digest[1])) {
        return Read::Damaged;
    }
    const std::uint64_t sum = m_sum.value();
    std::uint64_t stored = 0;
    if (!m_fields.u64(stored) || stored != sum || count != entries || m_fields.left() != 0) {
        return Read::Damaged;
    }
    return Read::Whole;
}

// Writes the journal's old bytes before `upTo` into `target`, flushed. 0 or
// an errno value.
int PutOldBytesBack(const fs::path& journal, os::File& target, std::uint64_t upTo)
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

// Locks a journal just created; EAGAIN when the name no longer leads to it
// or another holds its lock, ENOENT when it was removed meanwhile.
int LockedUnderItsName(os::File& file, const fs::path& path)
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

} // namespace journal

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

} // namespace karben
