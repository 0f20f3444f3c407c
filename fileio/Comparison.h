#pragma once

// Whether a file still holds what was loaded from it, judged chunk by chunk
// as the file is read, so that no copy of it is ever held.

#include "fileio/OsFile.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace karben {

// Fills `out` with the bytes from `offset` on. Asked in order from offset 0,
// then, for a second pass, in increasing order from wherever it starts.
using ByteMaker = std::function<void(std::uint64_t offset, std::span<std::uint8_t> out)>;

// What the file held when it was loaded.
struct LoadedBytes {
    std::uint64_t size = 0;
    ByteMaker bytes;
    // The fields that give the file its shape (its counts), in order: another
    // value there means a file laid out otherwise.
    std::vector<os::ByteRange> shapeFields;
};

enum class OnDisk {
    AsLoaded,   // byte for byte what was loaded
    OtherBytes, // the same shape, other bytes: another program saved over it
    OtherShape, // other counts, or too short to hold the layout
};

class ChunkComparison {
public:
    // `scratch` holds the loaded bytes of one chunk at a time.
    ChunkComparison(const LoadedBytes& loaded, std::span<std::uint8_t> scratch);

    // The file's next bytes, at most scratch.size() of them.
    void compare(std::span<const std::uint8_t> chunk);
    // After the last chunk: a file that ended before the layout is another shape.
    [[nodiscard]] OnDisk verdict() const;
    // Another shape only because the file ends before the layout: every count
    // it still holds is the loaded one.
    [[nodiscard]] bool cutShort() const { return !m_otherShape && m_offset < m_loaded.size; }

private:
    void checkShapeFields(std::span<const std::uint8_t> chunk, std::span<const std::uint8_t> loaded);

    const LoadedBytes& m_loaded;
    std::span<std::uint8_t> m_scratch;
    std::uint64_t m_offset = 0;
    std::size_t m_nextField = 0;
    bool m_otherBytes = false;
    bool m_otherShape = false;
};

// The same judgement on bytes held whole.
[[nodiscard]] OnDisk CompareWithLoaded(std::span<const std::uint8_t> disk, const LoadedBytes& loaded);

} // namespace karben
