// The comparison fed in chunks: a shape field cut by a chunk's end is judged
// on both sides of the cut.

#include "fileio/Comparison.h"
#include "support/SaveBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace karben {
namespace {

using test::Bytes;

// A first field wholly in the first chunk would hide the fault: the field
// across the cut comes first here, and every byte of it is changed in turn.
TEST(ChunkComparison, AShapeFieldAcrossAChunksEndIsComparedOnBothSides)
{
    const Bytes loaded = test::RandomBytes(64, 1);
    const LoadedBytes was{loaded.size(),
                          [&loaded](std::uint64_t offset, std::span<std::uint8_t> out) {
                              std::memcpy(out.data(), loaded.data() + offset, out.size());
                          },
                          {{30, 4}, {50, 4}}};
    for (std::size_t cut = 31; cut < 34; ++cut) {
        for (std::size_t changed = 30; changed < 34; ++changed) {
            Bytes disk = loaded;
            disk[changed] ^= 0x5A;
            Bytes scratch(cut);
            ChunkComparison comparison(was, scratch);
            for (std::size_t at = 0; at < disk.size(); at += cut) {
                comparison.compare(std::span(disk).subspan(at, std::min(cut, disk.size() - at)));
            }
            EXPECT_EQ(comparison.verdict(), OnDisk::OtherShape) << "cut " << cut << ", byte " << changed;
        }
    }
}

} // namespace
} // namespace karben
