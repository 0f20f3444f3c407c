// A game folder deeper than Windows' 260-character limit. Wine has no such
// limit, so the file layer's calls are made to keep it as Windows does with
// its long-path switch off: a full path of 260 characters or more fails
// unless it is in the "\\?\" form.

#include "fileio/FileExists.h"
#include "fileio/GamePath.h"
#include "fileio/OsSeam.h"
#include "savedata/SaveFile.h"

#include "support/SaveBytes.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cerrno>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace karben {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

// The full path is measured, so a relative name counts with its current directory in front.
// GetFullPathNameW gives the length without the ending zero, while MAX_PATH (260) includes it: 259
// characters still pass and 260 do not. A failure (0) or a path too big for the buffer, where the
// call returns the size it needs, counts as over the limit too.
bool overTheLimit(const wchar_t* path)
{
    if (std::wcsncmp(path, LR"(\\?\)", 4) == 0) {
        return false;
    }
    wchar_t full[4096];
    const DWORD size = GetFullPathNameW(path, 4096, full, nullptr);
    return size == 0 || size >= MAX_PATH;
}

// Puts the limit in front of six entries of the global call table for as long as the object lives.
// Each replacement forwards to kSystemCalls and not to g_calls, which would lead back to itself.
class WindowsPathLimit {
public:
    WindowsPathLimit()
    {
        auto& calls = os::sys::g_calls;
        // The comma expression sets errno and then yields -1, the way a failing CRT call reports.
        // The Win32 replacements below use SetLastError and their own failure values instead.
        calls.wopen = [](const wchar_t* path, int flags, int mode) {
            return overTheLimit(path) ? (errno = ENOENT, -1) : os::sys::kSystemCalls.wopen(path, flags, mode);
        };
        calls.wstat64 = [](const wchar_t* path, struct _stat64* st) {
            return overTheLimit(path) ? (errno = ENOENT, -1) : os::sys::kSystemCalls.wstat64(path, st);
        };
        calls.getFileAttributes = [](const wchar_t* path) {
            if (overTheLimit(path)) {
                SetLastError(ERROR_PATH_NOT_FOUND);
                return static_cast<unsigned long>(INVALID_FILE_ATTRIBUTES);
            }
            return os::sys::kSystemCalls.getFileAttributes(path);
        };
        calls.moveFileEx = [](const wchar_t* from, const wchar_t* to, unsigned long flags) {
            // Either name over the limit refuses the move, so a caller has to put both in the long
            // form.
            if (overTheLimit(from) || overTheLimit(to)) {
                SetLastError(ERROR_PATH_NOT_FOUND);
                return 0;
            }
            return os::sys::kSystemCalls.moveFileEx(from, to, flags);
        };
        calls.wremove = [](const wchar_t* path) {
            return overTheLimit(path) ? (errno = ENOENT, -1) : os::sys::kSystemCalls.wremove(path);
        };
        calls.createFile = [](const wchar_t* path, DWORD access, DWORD share, SECURITY_ATTRIBUTES* security,
                              DWORD disposition, DWORD flags, HANDLE model) {
            if (overTheLimit(path)) {
                SetLastError(ERROR_PATH_NOT_FOUND);
                return INVALID_HANDLE_VALUE;
            }
            return os::sys::kSystemCalls.createFile(path, access, share, security, disposition, flags, model);
        };
    }
    // The whole table goes back to the system calls, not to what it held before, so this must not
    // overlap with another replacement of those calls.
    ~WindowsPathLimit() { os::sys::g_calls = os::sys::kSystemCalls; }
    WindowsPathLimit(const WindowsPathLimit&) = delete;
    WindowsPathLimit& operator=(const WindowsPathLimit&) = delete;
};

class LongGameFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test programs that run side by side out of each other's folders.
        m_top = fs::temp_directory_path() / (L"karben-long-" + std::to_wstring(GetCurrentProcessId()));
        m_folder = m_top;
        // Four folders of 80 characters, Korean and ASCII: well over 300.
        for (int k = 0; k < 4; ++k) {
            // 8 characters of Korean text and spaces plus 72 letters, 'a' for the first folder up
            // to 'd' for the fourth. With separators that adds 4 * 81 = 324 characters to the
            // temporary folder's path.
            m_folder /= std::wstring(L"카르벤 세이브 ") + std::wstring(72, static_cast<wchar_t>(L'a' + k));
        }
        // Made in the long form: fs would meet the limit itself on Windows.
        fs::create_directories(fs::path(LR"(\\?\)" + m_folder.wstring()));
        // With a shorter path the tests could pass without ever meeting the limit.
        ASSERT_GT(m_folder.wstring().size(), 300u);
    }
    void TearDown() override
    {
        std::error_code error;
        // The error is dropped: a folder that cannot be removed does not fail the test.
        fs::remove_all(fs::path(LR"(\\?\)" + m_top.wstring()), error);
    }

    // For the test's own reads and writes, which must work whatever the library does.
    [[nodiscard]] fs::path longForm(const wchar_t* name) const
    {
        return fs::path(LR"(\\?\)" + (m_folder / name).wstring());
    }
    // The ordinary form without the prefix, as a user's path would arrive. The library has to
    // lengthen it itself, or the replaced calls refuse it.
    [[nodiscard]] std::string name(const wchar_t* file) const { return PathToUtf8(m_folder / file); }

    fs::path m_top;
    fs::path m_folder;
};

void writeAll(const fs::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good());
}

Bytes readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

TEST_F(LongGameFolder, ASaveThereIsFoundReadAndWrittenInPlace)
{
    // Two items and one character with one extra entry; 31 seeds the filler bytes.
    Bytes original = test::BuildSave({2, 1, {1}}, 31);
    writeAll(longForm(L"Save.001"), original);
    const WindowsPathLimit limit;

    EXPECT_TRUE(FileExists(name(L"Save.001")));
    SaveGame loaded;
    std::int32_t previous = 0;
    const ReadStepResult read = ReadSaveStep(name(L"Save.001"), loaded, previous);
    ASSERT_TRUE(read.status) << read.status.message;
    // Only the money differs between the two models handed to the write.
    SaveGame edited = loaded;
    edited.Header.Money = 12345;
    const WriteStepResult written = WriteSaveStep(name(L"Save.001"), edited, loaded);
    ASSERT_TRUE(written.status) << written.status.message;

    // 97 is the money's offset. The whole file is compared, so a change to any byte outside those
    // four fails as well.
    test::PutInt32(original, 97, 12345);
    EXPECT_EQ(readAll(longForm(L"Save.001")), original);
}

TEST_F(LongGameFolder, AMissingSaveThereIsCreatedWhole)
{
    const Bytes bytes = test::BuildSave({1, 0, {}}, 37);
    writeAll(longForm(L"Save.002"), bytes);
    const WindowsPathLimit limit;
    SaveGame loaded;
    std::int32_t previous = 0;
    ASSERT_TRUE(ReadSaveStep(name(L"Save.002"), loaded, previous).status);

    // Written as a new file: a temporary name, then the rename.
    const WriteStepResult written = WriteSaveStep(name(L"Save.003"), loaded);
    ASSERT_TRUE(written.status) << written.status.message;
    // Nothing was edited in between, so the new file must equal the one loaded, byte for byte.
    EXPECT_EQ(readAll(longForm(L"Save.003")), bytes);
}

} // namespace
} // namespace karben
