/*
 * Works out where Windows would put its redirected copy of a file, and whether an existing file is
 * closed to writing by its permissions. VirtualStoreCopyOf makes a name absolute and hands it,
 * with the folders read from the environment, to VirtualStoreCounterpart, which only compares and
 * joins text; GameFileInUse then looks on disk for the result. The folders are read anew on each
 * call, so nothing is cached or shared. Outside Windows they are empty, and the functions that
 * take a game name answer nothing, the given name or false.
 */
#include "fileio/VirtualStore.h"

#include "fileio/GamePath.h"
#include "fileio/OsFile.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include "fileio/OsSeam.h"

#include <windows.h>
#endif

namespace karben {

namespace fs = std::filesystem;

namespace {

// "\" between the parts and none at the end, but for a drive's own "C:\".
std::string windowsSeparators(std::string_view path)
{
    std::string text(path);
    std::replace(text.begin(), text.end(), '/', '\\');
    const std::size_t last = text.find_last_not_of('\\');
    const std::size_t kept = last == std::string::npos ? 0 : last + 1;
    // The first three characters survive the trimming, so "C:\" stays whole although kept is 2,
    // while "C:\Games\\" has kept 8 and loses both end separators. An empty text stays empty,
    // which callers rely on to spot an unset variable.
    text.resize(std::max(kept, std::min<std::size_t>(text.size(), 3)));
    return text;
}

char foldAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// The roots' names are ASCII on every Windows ("Program Files" whatever the
// language shown); other bytes must match exactly.
bool startsWithFolder(std::string_view path, std::string_view folder)
{
    // A separator must follow the folder's name: "C:\Program Files (x86)\G" is not inside
    // "C:\Program Files", because index 16 holds a space. The folder itself does not count as
    // inside, and an empty folder contains nothing.
    if (folder.empty() || path.size() <= folder.size() || path[folder.size()] != '\\') {
        return false;
    }
    for (std::size_t k = 0; k < folder.size(); ++k) {
        if (foldAscii(path[k]) != foldAscii(folder[k])) {
            return false;
        }
    }
    return true;
}

#ifdef _WIN32
std::string environment(const wchar_t* name)
{
    wchar_t buffer[MAX_PATH + 1];
    const DWORD size = GetEnvironmentVariableW(name, buffer, MAX_PATH + 1);
    // 0 means unset or empty. When the buffer is too small the call returns the size it needs, not
    // a length, so a larger number must not be used to build the string; such a value counts as
    // unset.
    if (size == 0 || size > MAX_PATH) {
        return {};
    }
    return PathToUtf8(fs::path(std::wstring(buffer, size)));
}
#endif

} // namespace

VirtualizedFolders SystemVirtualizedFolders()
{
    VirtualizedFolders folders;
#ifdef _WIN32
    // A 64-bit program sees both Program Files folders under their own
    // names; %ProgramW6432% is %ProgramFiles% again.
    for (const wchar_t* name :
         {L"ProgramFiles", L"ProgramFiles(x86)", L"ProgramW6432", L"ProgramData", L"SystemRoot"}) {
        // A root listed twice does no harm, since the lookup stops at the first match.
        if (std::string root = windowsSeparators(environment(name)); !root.empty()) {
            folders.roots.push_back(std::move(root));
        }
    }
    if (const std::string local = windowsSeparators(environment(L"LOCALAPPDATA")); !local.empty()) {
        folders.virtualStore = local + "\\VirtualStore";
    }
#endif
    return folders;
}

std::optional<std::string> VirtualStoreCounterpart(std::string_view absolutePath, const VirtualizedFolders& folders)
{
    std::string path = windowsSeparators(absolutePath);
    // The "\\?\" prefix would hide the drive letter from the test below. A share written as
    // "\\?\UNC\server" becomes "UNC\server" and fails that test, as it should.
    if (path.rfind("\\\\?\\", 0) == 0) {
        path.erase(0, 4);
    }
    // A drive letter, its colon and "\": other volumes and shares are never virtualized.
    const bool onDrive = path.size() > 3 && path[1] == ':' && path[2] == '\\' &&
        ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    if (!onDrive || folders.virtualStore.empty()) {
        return std::nullopt;
    }
    for (const std::string& root : folders.roots) {
        if (startsWithFolder(path, windowsSeparators(root))) {
            // Dropping two characters removes "C:" but keeps the separator, so
            // "C:\ProgramData\G\x" becomes the store's path followed by "\ProgramData\G\x".
            return windowsSeparators(folders.virtualStore) + path.substr(2);
        }
    }
    return std::nullopt;
}

std::optional<std::string> VirtualStoreCopyOf(std::string_view gameName)
{
#ifdef _WIN32
    std::error_code error;
    const fs::path absolute = fs::absolute(PathFromUtf8(gameName), error);
    if (error) {
        return std::nullopt;
    }
    return VirtualStoreCounterpart(PathToUtf8(absolute), SystemVirtualizedFolders());
#else
    (void)gameName;
    return std::nullopt;
#endif
}

std::string GameFileInUse(std::string_view gameName)
{
#ifdef _WIN32
    if (const std::optional<std::string> copy = VirtualStoreCopyOf(gameName)) {
        os::FileInfo info;
        // Any failure to stat the copy, not just its absence, falls back to the name as given.
        if (os::StatPath(PathFromUtf8(*copy), info) == 0) {
            return *copy;
        }
    }
#endif
    return std::string(gameName);
}

std::string ShownVirtualStorePath(std::string_view path)
{
    const std::string store = SystemVirtualizedFolders().virtualStore;
    const std::string given = windowsSeparators(path);
    // An empty store matches nothing, so the path then comes back untouched, with its own
    // separators.
    if (startsWithFolder(given, store)) {
        return "%LOCALAPPDATA%\\VirtualStore" + given.substr(store.size());
    }
    return std::string(path);
}

bool WindowsDeniesWriting(std::string_view gameName)
{
#ifdef _WIN32
    const std::wstring path = os::SystemPath(PathFromUtf8(gameName));
    // OPEN_EXISTING neither creates nor truncates, so this trial open leaves the content alone.
    const HANDLE handle = os::sys::createFile(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        os::sys::closeHandle(handle);
        return false;
    }
    // Must be read before another system call can overwrite it. A sharing violation or a missing
    // file has a different code and ends here.
    if (GetLastError() != ERROR_ACCESS_DENIED) {
        return false;
    }
    // The read-only attribute answers "access denied" too; Windows does not
    // virtualize that.
    const DWORD attributes = os::sys::getFileAttributes(path.c_str());
    // Opening a folder this way is also answered with "access denied", so folders are ruled out
    // along with read-only files.
    return attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) == 0;
#else
    (void)gameName;
    return false;
#endif
}

} // namespace karben
