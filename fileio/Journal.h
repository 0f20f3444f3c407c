#pragma once

// The rollback journal of a save written in place: the old bytes of every
// range the save changes, kept in the user's own state folder (never beside
// the save) and on disk before the save's first byte. A save killed part-way,
// or cut off by a power loss, leaves it; the next load puts the old bytes
// back, so the file holds the old save or the new one, never a mixture.

#include "fileio/Checksum.h"
#include "fileio/OsFile.h"
#include "fileio/Status.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace karben {

// $XDG_STATE_HOME/karben or ~/.local/state/karben; %LOCALAPPDATA%\karben on
// Windows. Empty when the system names no home.
[[nodiscard]] std::filesystem::path JournalFolder();

// Where journals go that were not applied: damaged ones, and ones whose file
// another program changed since. Never applied by the program; the player
// removes them, or a clean save of their file does.
[[nodiscard]] std::filesystem::path KeptJournalFolder();

class SaveJournal {
public:
    // For the open `file` at `path`, `fileSize` bytes long. Nothing is made
    // until the first add().
    SaveJournal(std::string_view gameName, const std::filesystem::path& path, const os::FileId& id,
                std::uint64_t fileSize);
    // An unfinished journal is removed; a committed one stays unless remove()
    // ran (the save's old bytes may still be needed).
    ~SaveJournal();
    SaveJournal(const SaveJournal&) = delete;
    SaveJournal& operator=(const SaveJournal&) = delete;

    [[nodiscard]] bool empty() const { return m_entries == 0; }
    // The bytes at [offset, offset + old.size()) now, and what the save will
    // put there. Ranges come in increasing order.
    [[nodiscard]] Status add(std::uint64_t offset, std::span<const std::uint8_t> old,
                             std::span<const std::uint8_t> replacement);
    // Ends the journal with the digest of the whole file as it is now, and
    // puts it on disk, with its folder entry, marked as ready to apply.
    [[nodiscard]] Status commit(const Digest::Value& wholeFile);
    // The sum of every entry's old bytes, in order.
    [[nodiscard]] std::uint64_t oldSum() const { return m_oldSum.value(); }
    // The old bytes before `upTo` back into `file`, flushed; false when not
    // all went back.
    [[nodiscard]] bool putBack(os::File& file, std::uint64_t upTo);
    void remove();

private:
    [[nodiscard]] Status begin();
    [[nodiscard]] Status put(std::span<const std::uint8_t> bytes);
    [[nodiscard]] Status failed(int error) const;

    std::string m_gameName;
    std::filesystem::path m_target;
    os::FileId m_id;
    std::uint64_t m_fileSize;
    std::filesystem::path m_path;
    os::File m_file;
    std::uint64_t m_entries = 0;
    Checksum m_sum;    // of every byte of the journal after its state
    Checksum m_oldSum; // of the old bytes of every entry, in order
    bool m_committed = false;
};

// Puts back what a save of `gameName` that did not finish left in it, only
// when the file is provably the loaded one with part of that save's new
// bytes. Returns the message for the player (empty when there was nothing to
// say); a failure when the old bytes could not be put back, which the load
// must not go past. A damaged journal, or one whose file another program
// changed since, is never applied: it goes to KeptJournalFolder() and the
// message says so.
[[nodiscard]] Status ApplyJournalOfFile(std::string_view gameName, std::string& notice);

// The same for every journal in the state folder, at start: one message per
// file put back, not put back, kept or not found. A journal whose file is not
// found (renamed elsewhere, on a disk not plugged in) stays where it is.
[[nodiscard]] std::vector<std::string> ApplyEveryJournal();

// After a clean save of the file `id`: its kept journals are of no more use.
void RemoveKeptJournals(const os::FileId& id);

} // namespace karben
