#include "fileio/FileRead.h"

#include "fileio/FileMessages.h"
#include "fileio/GamePath.h"

#include <algorithm>
#include <cerrno>

namespace karben {

FileReader FileReader::open(std::string_view gameName, Status& status)
{
    FileReader reader(gameName);
    const std::optional<std::filesystem::path> path = ResolveGamePath(gameName);
    if (!path) {
        status = SystemFailure(gameName, kCannotOpen, ENOENT);
        return reader;
    }
    // Looked at before the open: opening a device can already do something.
    os::FileInfo info;
    if (const int error = os::StatPath(*path, info); error != 0) {
        status = error == ENOENT && os::IsDanglingLink(*path) ? DanglingLink(gameName, kCannotOpen)
                                                              : SystemFailure(gameName, kCannotOpen, error);
        return reader;
    }
    if (info.kind != os::FileKind::Regular) {
        status = NotAFile(gameName, kCannotOpen, info.kind);
        return reader;
    }
    // Again on what was opened, in case something else took the name between.
    int error = reader.m_file.openForReading(*path);
    if (error == 0) {
        error = reader.m_file.info(info);
    }
    if (error != 0) {
        status = SystemFailure(gameName, kCannotOpen, error);
    } else if (info.kind != os::FileKind::Regular) {
        status = NotAFile(gameName, kCannotOpen, info.kind);
    } else {
        reader.m_size = info.size;
        status = Status::success();
    }
    return reader;
}

Status FileReader::read(std::span<std::uint8_t> out, std::size_t& got)
{
    if (const int error = m_file.read(out, got); error != 0) {
        return SystemFailure(m_gameName, kReadFailed, error);
    }
    return Status::success();
}

ReadResult ReadFilePrefix(std::string_view gameName, std::size_t maxBytes)
{
    ReadResult result;
    FileReader file = FileReader::open(gameName, result.status);
    if (!result.status) {
        return result;
    }
    // Sized by the file; a file that says less than it holds (as some system
    // files do) is read on in steps until it ends.
    constexpr std::size_t kStep = 1 << 16;
    std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(maxBytes, file.size()));
    while (true) {
        const std::size_t before = result.bytes.size();
        result.bytes.resize(before + want);
        std::size_t got = 0;
        result.status = file.read(std::span(result.bytes).subspan(before), got);
        result.bytes.resize(before + got);
        if (!result.status || got < want || result.bytes.size() >= maxBytes) {
            break;
        }
        want = std::min(kStep, maxBytes - result.bytes.size());
    }
    if (!result.status) {
        result.bytes.clear();
    }
    return result;
}

} // namespace karben
