/*
 * Works out which ranges a write would have to allocate, reserves them one by one and remembers
 * them, so that giveBack() can punch the same ranges out again.
 */
#include "fileio/Reservation.h"

#include <algorithm>
#include <cerrno>

namespace karben {

namespace {

// Whole blocks, as writing allocates them, but never past the file's end:
// reserving there would make the file longer.
std::vector<os::ByteRange> blocksToAllocate(os::File& file, std::uint64_t layoutSize, const os::FileInfo& info)
{
    if (info.size == 0) {
        return {{0, layoutSize}};
    }
    std::vector<os::ByteRange> holes = file.holesBefore(layoutSize);
    const std::uint64_t block = std::max<std::uint64_t>(info.blockSize, 1);
    const std::uint64_t lastBlockEnd = std::min(info.size, (layoutSize + block - 1) / block * block);
    for (os::ByteRange& hole : holes) {
        if (hole.offset + hole.length == layoutSize) {
            // With 4096-byte blocks, a layout of 5000 and a file of 10000, a hole at 4096 grows
            // from 904 to 4096 bytes. The max keeps it from shrinking when the file is shorter
            // than the layout.
            hole.length = std::max(lastBlockEnd, layoutSize) - hole.offset;
        }
    }
    return holes;
}

} // namespace

int SpaceReservation::take(os::File& file, std::uint64_t layoutSize, const os::FileInfo& info)
{
    m_holes = blocksToAllocate(file, layoutSize, info);
    for (const os::ByteRange& hole : m_holes) {
        const int error = file.reserve(hole);
        if (error == ENOTSUP) {
            return 0;
        }
        if (error != 0) {
            // Ranges not reached yet are punched too; they are still holes, so nothing is lost.
            giveBack(file);
            return error;
        }
    }
    return 0;
}

void SpaceReservation::giveBack(os::File& file) const
{
    for (const os::ByteRange& hole : m_holes) {
        if (file.punchHole(hole) == ENOTSUP) {
            return;
        }
    }
}

} // namespace karben
