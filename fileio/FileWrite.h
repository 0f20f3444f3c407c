#pragma once

// Writing a save back: in place over the file it was loaded from, or as a
// new file when that one is gone.

#include "fileio/Comparison.h"
#include "fileio/Status.h"

#include <cstdint>
#include <string_view>

namespace karben {

struct WriteRequest {
    std::uint64_t size = 0; // bytes to write from the file's first byte
    ByteMaker bytes;        // what to write
    // What the load read: compared with the file before anything is written,
    // and written back when a write fails part-way. Its size is `size`.
    LoadedBytes loaded;
    // Write over a file of the same shape that another program saved since.
    bool overwriteOtherBytes = false;
};

// How the write was done.
enum class WrittenAs {
    InPlace, // over the existing file from its first byte
    NewFile, // the file was missing: made whole under another name, then renamed
};

struct WriteResult {
    Status status;
    WrittenAs writtenAs = WrittenAs::InPlace;
    // What the existing file held. The write goes ahead on AsLoaded, and on
    // OtherBytes when the request says so; never on OtherShape.
    OnDisk found = OnDisk::AsLoaded;
};

// Writes from the first byte of the file without truncating it; the bytes
// after the layout stay. A folder, pipe, socket or device, or a read-only
// file, is refused; short writes are retried, the space is reserved first,
// a write that fails part-way puts the loaded bytes back, the file is flushed
// to disk and every failure is reported. A missing file is created under a
// temporary name in the same folder and renamed into place once it is whole.
[[nodiscard]] WriteResult WriteFileInPlace(std::string_view gameName, const WriteRequest& request);

} // namespace karben
