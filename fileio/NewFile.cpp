#include "fileio/NewFile.h"

#include "fileio/ChunkIo.h"
#include "fileio/FileMessages.h"
#include "fileio/Reservation.h"

#include <atomic>
#include <cerrno>
#include <string>

namespace karben {

namespace fs = std::filesystem;

namespace {

// ".Save.001.1234-1.tmp" beside the save: hidden on POSIX, and a leftover
// from a killed run never blocks the next save.
int createTemporary(const fs::path& path, os::File& file, fs::path& temporary)
{
    static std::atomic<unsigned> counter{0};
    int error = EEXIST;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        // Appended piece by piece: GCC 12 warns falsely on a chain of + here.
        // The save's own name stays a path: as a char string Windows would
        // read it in the ANSI code page.
        std::string suffix = ".";
        suffix.append(std::to_string(os::ProcessId())).append("-").append(std::to_string(++counter)).append(".tmp");
        fs::path name = ".";
        name += path.filename();
        name += suffix;
        temporary = path.parent_path() / name;
        error = file.createNew(temporary);
    }
    return error;
}

// Reserved, written and flushed; the file is closed on success.
Status writeWhole(os::File& file, std::string_view gameName, std::uint64_t size, const ByteMaker& bytes)
{
    SpaceReservation reservation;
    if (const int error = reservation.take(file, size, os::FileInfo{}); error != 0) {
        return SystemFailure(gameName, kCannotSave, error);
    }
    const ChunkBuffer buffer(size);
    std::uint64_t done = 0;
    if (Status written = WriteChunks(file, gameName, size, bytes, buffer.span(), done); !written) {
        return written;
    }
    if (const int error = file.flushToDisk(); error != 0) {
        return SystemFailure(gameName, kFlushFailed, error);
    }
    if (const int error = file.close(); error != 0) {
        return SystemFailure(gameName, kCloseFailed, error);
    }
    return Status::success();
}

} // namespace

Status WriteNewFile(std::string_view gameName, const fs::path& path, std::uint64_t size, const ByteMaker& bytes)
{
    os::File file;
    fs::path temporary;
    if (const int error = createTemporary(path, file, temporary); error != 0) {
        return SystemFailure(gameName, kCannotSave, error);
    }
    Status status = writeWhole(file, gameName, size, bytes);
    if (status) {
        if (const int error = os::RenameNoReplace(temporary, path); error != 0) {
            status = SystemFailure(gameName, kCannotSave, error);
        }
    }
    if (!status) {
        (void)file.close();
        os::RemoveQuietly(temporary);
        return status;
    }
    // The name itself must reach the disk too.
    if (const int error = os::SyncFolder(path.parent_path()); error != 0) {
        return SystemFailure(gameName, kFlushFailed, error);
    }
    return Status::success();
}

} // namespace karben
