#pragma once

// What the journal's writer (Journal.cpp) and its recovery
// (JournalRecovery.cpp) share: the layout on disk, its reader, the put-back
// of old bytes and the lock.

#include "fileio/ByteFields.h"
#include "fileio/Checksum.h"
#include "fileio/OsFile.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace karben::journal {

// The layout, little-endian: "KARBENJ2", its state (8 bytes: 0 while it is
// written, "APPLY" once it is whole and on disk, so one cut short before the
// save's first byte is told from a damaged one), the file's device, id, birth
// time and size, its path and game name (a 32-bit length each), then entries
// of offset, length, the old bytes and the new bytes, then the end mark, the
// entry count, the digest of the whole file as it was before the save, and the
// sum of everything after the state.
inline constexpr std::array<std::uint8_t, 8> kMagic{'K', 'A', 'R', 'B', 'E', 'N', 'J', '2'};
inline constexpr std::uint64_t kWriting = 0;
inline constexpr std::uint64_t kReady = 0x594C505041; // "APPLY"
inline constexpr std::uint64_t kEndMark = ~std::uint64_t{0};
inline constexpr std::uint32_t kMaxNameBytes = 1 << 15;

// A journal's name is its file's identity, so it is found whatever the
// file is called now.
[[nodiscard]] std::string JournalStem(const os::FileId& id);
[[nodiscard]] std::filesystem::path JournalPathFor(const std::filesystem::path& folder, const os::FileId& id);
// A path as UTF-8, as it goes into the journal and into messages.
[[nodiscard]] std::string PathText(const std::filesystem::path& path);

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

    [[nodiscard]] Read run(const std::filesystem::path& path, JournalHeader& header, const Visit& visit);

    // Of the whole file before the save; once run() gave Whole.
    [[nodiscard]] const Digest::Value& digest() const { return m_digest; }
    [[nodiscard]] int visitError() const { return m_visitError; }

private:
    os::File m_file;
    FieldReader m_fields{m_file};
    Checksum m_sum;
    Digest::Value m_digest{};
    int m_visitError = 0;
};

// Writes the journal's old bytes before `upTo` into `target`, flushed. 0 or
// an errno value.
[[nodiscard]] int PutOldBytesBack(const std::filesystem::path& journal, os::File& target,
                                  std::uint64_t upTo = ~std::uint64_t{0});

// Locks a journal just created; EAGAIN when the name no longer leads to it
// or another holds its lock, ENOENT when it was removed meanwhile.
[[nodiscard]] int LockedUnderItsName(os::File& file, const std::filesystem::path& path);

} // namespace karben::journal
