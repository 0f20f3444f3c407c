/*
 * Builds, inspects and removes the temporary folder a Windows test plays in. The constructor
 * remembers the current directory, creates a new folder and enters it; the destructor goes back
 * and deletes the tree. In between, file operations turn a relative name into a full path and
 * throw when a Win32 call fails. The current directory belongs to the whole process, so two
 * instances must not be in use on different threads, and nested ones must end in reverse order.
 */
#include "windows/WinGameDir.h"

#include <stdexcept>

namespace karben::test {

namespace {

// The first call measures, the second converts. Empty text measures 0 and gives an empty string.
std::string Narrow(const std::wstring& text)
{
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), length, nullptr, nullptr);
    return out;
}

std::wstring CurrentDirectory()
{
    std::wstring buffer(MAX_PATH, L'\0');
    DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
    // When the path fits, the result is its length without the ending zero; when it does not, it
    // is the size needed with that zero. A path of 300 characters first returns 301, the second
    // call returns 300, and the last resize cuts the zero off.
    if (length > buffer.size()) {
        buffer.resize(length);
        length = GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
    }
    buffer.resize(length);
    return buffer;
}

// Read-only entries cannot be deleted on Windows, so attributes go first.
void RemoveTree(const std::wstring& path)
{
    WIN32_FIND_DATAW data;
    HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &data);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = data.cFileName;
            // Following these two would recurse into the same folder without end or climb into its
            // parent.
            if (name == L"." || name == L"..") {
                continue;
            }
            const std::wstring child = path + L"\\" + name;
            SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(child);
            } else {
                DeleteFileW(child.c_str());
            }
        } while (FindNextFileW(search, &data));
        // The search has to be closed before the folder is removed, since an open handle would
        // keep it in place. The children are gone by then, as RemoveDirectoryW takes only an empty
        // folder.
        FindClose(search);
    }
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    RemoveDirectoryW(path.c_str());
}

} // namespace

void ThrowLastError(const std::string& what, const std::wstring& name)
{
    // Reads like "cannot open Save.001: Win32 error 2" for a file that is not there.
    throw std::runtime_error(what + " " + Narrow(name) + ": Win32 error " + std::to_string(GetLastError()));
}

WinGameDir::WinGameDir() : m_previous(CurrentDirectory())
{
    wchar_t temp[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    if (length == 0 || length > MAX_PATH) {
        ThrowLastError("no temporary folder", L"%TEMP%");
    }
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        // GetTempPathW ends its result with a backslash, so the name is appended directly.
        // CreateDirectoryW fails on a name already in use, so success means the folder is new and
        // empty; otherwise the next attempt number changes the name.
        const std::wstring candidate = std::wstring(temp) + L"karben-win-" + std::to_wstring(GetCurrentProcessId()) +
            L"-" + std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(attempt);
        if (CreateDirectoryW(candidate.c_str(), nullptr)) {
            m_path = candidate;
            if (!SetCurrentDirectoryW(m_path.c_str())) {
                ThrowLastError("cannot enter", m_path);
            }
            return;
        }
    }
    ThrowLastError("cannot create a game folder in", temp);
}

WinGameDir::~WinGameDir()
{
    // Leaving comes first because Windows does not remove a folder that is a process's current
    // directory.
    SetCurrentDirectoryW(m_previous.c_str());
    RemoveTree(m_path);
}

std::wstring WinGameDir::full(const std::wstring& name) const
{
    return m_path + L"\\" + name;
}

void WinGameDir::writeFile(const std::wstring& name, std::span<const std::uint8_t> bytes) const
{
    HANDLE file =
        CreateFileW(full(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        ThrowLastError("cannot create fixture", name);
    }
    DWORD written = 0;
    const BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    // Closed before the result is checked, so that a throw leaves no handle behind to block the
    // removal of the folder.
    CloseHandle(file);
    if (!ok || written != bytes.size()) {
        ThrowLastError("cannot write fixture", name);
    }
}

std::vector<std::uint8_t> WinGameDir::readFile(const std::wstring& name) const
{
    HANDLE file = CreateFileW(full(name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        ThrowLastError("cannot open", name);
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[1 << 16];
    DWORD got = 0;
    BOOL ok = TRUE;
    // Success with 0 bytes marks the end of the file. A file of 150000 bytes arrives as 65536,
    // 65536 and 18928, then 0.
    while ((ok = ReadFile(file, buffer, sizeof buffer, &got, nullptr)) && got > 0) {
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    CloseHandle(file);
    if (!ok) {
        ThrowLastError("cannot read", name);
    }
    return bytes;
}

void WinGameDir::makeFolder(const std::wstring& name) const
{
    if (!CreateDirectoryW(full(name).c_str(), nullptr)) {
        ThrowLastError("cannot create folder", name);
    }
}

void WinGameDir::setAttributes(const std::wstring& name, DWORD attributes) const
{
    // Wine keeps hidden and system in an extended attribute of the Unix file,
    // which cannot be written once the file is read-only: read-only goes last.
    const DWORD first = attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
    // SetFileAttributesW replaces the whole set. Hidden with read-only (3) is set as 2, then 3;
    // read-only alone has a first step of 0, which is passed as FILE_ATTRIBUTE_NORMAL.
    for (const DWORD step : {first, attributes}) {
        if (!SetFileAttributesW(full(name).c_str(), step == 0 ? FILE_ATTRIBUTE_NORMAL : step)) {
            ThrowLastError("cannot set the attributes of", name);
        }
    }
    // A file system without extended attributes would drop them silently.
    const DWORD checked = attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY);
    // The parameter hides the method of the same name, hence "this->". Only missing bits count;
    // additional ones, such as archive, are accepted.
    if ((this->attributes(name) & checked) != checked) {
        throw std::runtime_error("the attributes of " + Narrow(name) + " did not stick");
    }
}

DWORD WinGameDir::attributes(const std::wstring& name) const
{
    const DWORD value = GetFileAttributesW(full(name).c_str());
    if (value == INVALID_FILE_ATTRIBUTES) {
        ThrowLastError("no attributes for", name);
    }
    return value;
}

std::vector<std::wstring> WinGameDir::entries(const std::wstring& folder) const
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    HANDLE search = FindFirstFileW((full(folder) + L"\\*").c_str(), &data);
    // An empty subfolder still lists "." and "..", so a failure here means the folder could not be
    // searched, not that it is empty.
    if (search == INVALID_HANDLE_VALUE) {
        ThrowLastError("cannot list", folder);
    }
    do {
        const std::wstring name = data.cFileName;
        if (name != L"." && name != L"..") {
            names.push_back(name);
        }
    } while (FindNextFileW(search, &data));
    FindClose(search);
    return names;
}

} // namespace karben::test
