#pragma once

// Disk space for a write, taken before its first byte, so that a full disk
// stops a save before anything has changed. In a sparse file the holes are
// what writing would allocate: they are reserved, and punched back when the
// save fails, so the disk is left as full as it was.

#include "fileio/OsFile.h"

#include <cstdint>
#include <vector>

namespace karben {

class SpaceReservation {
public:
    // For writing [0, layoutSize) of a file of `fileSize` bytes (0 for a file
    // just created). Where the system cannot reserve, the write goes ahead.
    [[nodiscard]] int take(os::File& file, std::uint64_t layoutSize, const os::FileInfo& info);
    // The allocation as it was before take(), as far as the system allows.
    void giveBack(os::File& file) const;

private:
    std::vector<os::ByteRange> m_holes;
};

} // namespace karben
