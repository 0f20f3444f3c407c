#pragma once

// A fresh game folder for one Windows test, made and inspected with the Win32
// calls themselves, so the fixtures do not depend on the C runtime the
// library opens files with.

#include <windows.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace karben::test {

class WinGameDir {
public:
    // Creates the folder under %TEMP% and makes it the current directory.
    WinGameDir();
    // Restores the previous directory and removes the folder, read-only,
    // hidden and system entries included.
    ~WinGameDir();
    WinGameDir(const WinGameDir&) = delete;
    WinGameDir& operator=(const WinGameDir&) = delete;

    // Names are relative to the folder, with "\" between parts; a file's
    // folders must exist already.
    void writeFile(const std::wstring& name, std::span<const std::uint8_t> bytes) const;
    [[nodiscard]] std::vector<std::uint8_t> readFile(const std::wstring& name) const;
    void makeFolder(const std::wstring& name) const;
    void setAttributes(const std::wstring& name, DWORD attributes) const;
    [[nodiscard]] DWORD attributes(const std::wstring& name) const;
    // Names in `folder` as stored on disk, without "." and "..".
    [[nodiscard]] std::vector<std::wstring> entries(const std::wstring& folder = L".") const;

    [[nodiscard]] const std::wstring& path() const { return m_path; }

private:
    [[nodiscard]] std::wstring full(const std::wstring& name) const;

    std::wstring m_previous;
    std::wstring m_path;
};

// Throws with the Win32 error of the last call: a fixture that cannot be built
// must stop the test, not let it pass on an empty folder.
[[noreturn]] void ThrowLastError(const std::string& what, const std::wstring& name);

} // namespace karben::test
