#include "fileio/FileExists.h"

#include "fileio/FileRead.h"
#include "fileio/GamePath.h"
#include "fileio/OsFile.h"

#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

namespace karben {

#ifdef _WIN32

namespace {

// A directory search for an entry of the name without any of the `excluded`
// attributes.
bool anyEntryWithout(std::string_view gameName, DWORD excluded)
{
    const std::optional<std::filesystem::path> path = ResolveGamePath(gameName);
    if (!path) {
        return false;
    }
    const std::wstring pattern = os::SystemPath(*path);
    WIN32_FIND_DATAW data;
    HANDLE handle = FindFirstFileW(pattern.c_str(), &data);
    if (handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    bool found = false;
    do {
        found = (data.dwFileAttributes & excluded) == 0;
    } while (!found && FindNextFileW(handle, &data));
    FindClose(handle);
    return found;
}

// Any entry of the name that the game's tools would see, folders included.
bool nameTaken(std::string_view gameName)
{
    return anyEntryWithout(gameName, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
}

} // namespace

// Hidden, system and folder entries are left out, as the game's own tools
// do; read-only and archive files count.
bool FileExists(std::string_view gameName)
{
    return anyEntryWithout(gameName, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY);
}

#else

bool FileExists(std::string_view gameName)
{
    std::optional<std::filesystem::path> path = ResolveGamePath(gameName);
    if (!path) {
        return false;
    }
    std::error_code ec;
    std::filesystem::file_status status = std::filesystem::status(*path, ec);
    if (ec) {
        return false;
    }
    return std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

namespace {

// Any entry of the name, a link whose target is gone included.
bool nameTaken(std::string_view gameName)
{
    const std::optional<std::filesystem::path> path = ResolveGamePath(gameName);
    std::error_code ec;
    return path && std::filesystem::exists(std::filesystem::symlink_status(*path, ec));
}

} // namespace

#endif

Status WhyNotAFile(std::string_view gameName)
{
    if (!nameTaken(gameName)) {
        return Status::success();
    }
    // The reader refuses what is not a file before opening it.
    Status status;
    (void)FileReader::open(gameName, status);
    return status;
}

} // namespace karben
