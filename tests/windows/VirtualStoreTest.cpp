// A game under C:\Program Files (x86) and the VirtualStore copies Windows
// makes of its writes, laid out as Windows lays them out (Wine does not
// virtualize: the test makes both folders itself). Windows' refusal to let a
// user write under Program Files is put into the file layer's calls, since
// Wine has no such permissions either.

#include "fileio/VirtualStore.h"
#include "catalogue/ItemCatalogue.h"
#include "fileio/FileExists.h"
#include "fileio/GamePath.h"
#include "fileio/OsSeam.h"
#include "savedata/SaveFile.h"

#include "support/SaveBytes.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace karben {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

// Byte offset of the money in a save. The tests patch and read it in the raw file bytes, so a
// check of what is on disk does not go through the library's own reader.
constexpr std::size_t kMoney = 97;

// Gives an empty string when the variable is unset, empty or longer than MAX_PATH: for a buffer
// that is too small Windows returns the size it needs, which the second test turns away.
std::wstring environment(const wchar_t* name)
{
    wchar_t buffer[MAX_PATH + 1];
    const DWORD size = GetEnvironmentVariableW(name, buffer, MAX_PATH + 1);
    return size > 0 && size <= MAX_PATH ? std::wstring(buffer, size) : std::wstring();
}

// Makes the missing folders first, so a test can lay down a copy before its VirtualStore folder
// exists. ASSERT_TRUE needs a function returning void, and when it fails it leaves this helper,
// not the test that called it.
void writeAll(const fs::path& path, const Bytes& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path.string();
}

// A file that cannot be opened reads as empty, so comparing it with a real save fails instead of
// throwing.
Bytes readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The shape and the 29 are the same for each call; the amount passed in is what tells the Program
// Files save from the copy.
Bytes saveWithMoney(std::int32_t money)
{
    Bytes bytes = test::BuildSave({1, 1, {0}}, 29);
    test::PutInt32(bytes, kMoney, money);
    return bytes;
}

// The table starts as zeros, so the bytes after the name end it. Naming item 0 after its folder
// lets a lookup tell which table was loaded.
Bytes itemTableNaming(std::string_view first)
{
    Bytes table(test::kItemTableBytes, 0);
    test::PutBytes(table, test::ItemNameOffset(0), first);
    return table;
}

// The game folder under %ProgramFiles(x86)% and its VirtualStore folder,
// %LOCALAPPDATA%\VirtualStore and the game's path without its drive. The game
// folder is the current directory, as when the editor starts in it.
class VirtualStoreGame : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::wstring programs = environment(L"ProgramFiles(x86)");
        // The test programs keep journals in the build tree through
        // %LOCALAPPDATA%; here it is the user's own, as on a player's system.
        m_localAppData = environment(L"LOCALAPPDATA");
        const std::wstring local = environment(L"USERPROFILE") + L"\\AppData\\Local";
        // Without USERPROFILE, local is just "\AppData\Local", 14 characters, so the limit of 20
        // catches it before any folder is made from it.
        ASSERT_FALSE(programs.empty() || local.size() < 20) << "the Wine prefix names no Program Files or profile";
        // Set before any library call, and passed on to the programs a test starts, so both look
        // for the VirtualStore in the same place as m_copy.
        ASSERT_EQ(_wputenv_s(L"LOCALAPPDATA", local.c_str()), 0);
        static int count = 0;
        // The process id keeps test programs running side by side apart, the counter the tests
        // within one. The Hangul and the space also take the name through UTF-8 conversion and
        // command line quoting.
        const std::wstring name = L"카르벤 " + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++count);
        m_game = fs::path(programs) / name;
        // substr(2) drops the drive: C:\Program Files (x86)\X becomes VirtualStore\Program Files
        // (x86)\X under the local folder. The folder is not created here, so a test can check that
        // no copy was made.
        m_copy = fs::path(local + L"\\VirtualStore" + m_game.wstring().substr(2));
        fs::create_directories(m_game / "data");
        m_previous = fs::current_path();
        fs::current_path(m_game);
    }

    void TearDown() override
    {
        std::error_code error;
        // Windows does not remove a folder that is a process's current directory, so the test must
        // step out before remove_all. The error_code forms keep a failed cleanup from throwing.
        fs::current_path(m_previous, error);
        (void)_wputenv_s(L"LOCALAPPDATA", m_localAppData.c_str());
        // One test leaves its save read-only, and Windows refuses to delete such a file until the
        // attribute is cleared.
        SetFileAttributesW((m_game / "Save.001").c_str(), FILE_ATTRIBUTE_NORMAL);
        fs::remove_all(m_game, error);
        fs::remove_all(m_copy, error);
    }

    [[nodiscard]] std::string copyName(const char* name) const { return PathToUtf8(m_copy / name); }

    std::wstring m_localAppData;
    fs::path m_previous;
    fs::path m_game;
    fs::path m_copy;
};

// What Windows answers a user who opens a file under the game folder for
// writing: access denied, for the C runtime's open and for CreateFileW.
class WritesDeniedUnder {
public:
    // The replacement calls capture nothing and find the folder in the static s_folder, so just
    // one of these objects may exist at a time: a second would change the folder for both, and the
    // first to go would lift the denial.
    explicit WritesDeniedUnder(const fs::path& folder)
    {
        s_folder = folder.wstring();
        os::sys::g_calls.wopen = [](const wchar_t* path, int flags, int mode) {
            // _O_RDONLY is 0, so an open for reading has neither bit and goes through: the save
            // stays readable while writing is denied.
            if ((flags & (_O_WRONLY | _O_RDWR)) != 0 && inside(path)) {
                errno = EACCES;
                return -1;
            }
            // Goes to kSystemCalls, since calling through g_calls would come straight back here.
            return os::sys::kSystemCalls.wopen(path, flags, mode);
        };
        os::sys::g_calls.createFile = [](const wchar_t* path, DWORD access, DWORD share, SECURITY_ATTRIBUTES* security,
                                         DWORD disposition, DWORD flags, HANDLE model) {
            if ((access & (GENERIC_WRITE | FILE_WRITE_DATA)) != 0 && inside(path)) {
                SetLastError(ERROR_ACCESS_DENIED);
                return INVALID_HANDLE_VALUE;
            }
            return os::sys::kSystemCalls.createFile(path, access, share, security, disposition, flags, model);
        };
    }
    ~WritesDeniedUnder() { os::sys::g_calls = os::sys::kSystemCalls; }
    WritesDeniedUnder(const WritesDeniedUnder&) = delete;
    WritesDeniedUnder& operator=(const WritesDeniedUnder&) = delete;

private:
    // Relative names such as "Save.001" are resolved against the current directory first, then
    // compared without regard to case. The folder itself does not count, being no longer than the
    // prefix, and the VirtualStore copy lies under the profile, so writing it stays allowed.
    static bool inside(const wchar_t* path)
    {
        wchar_t full[4096];
        const DWORD size = GetFullPathNameW(path, 4096, full, nullptr);
        return size > s_folder.size() && _wcsnicmp(full, s_folder.c_str(), s_folder.size()) == 0;
    }
    static inline std::wstring s_folder;
};

TEST_F(VirtualStoreGame, TheCopyTheGameReadsIsTheOneShown)
{
    writeAll(m_game / "Save.001", saveWithMoney(100));
    writeAll(m_copy / "Save.001", saveWithMoney(200));
    writeAll(m_game / "data" / "item.itm", itemTableNaming("Program Files"));
    writeAll(m_copy / "data" / "item.itm", itemTableNaming("VirtualStore"));

    const std::string used = GameFileInUse("Save.001");
    EXPECT_EQ(used, copyName("Save.001"));
    EXPECT_TRUE(FileExists(used));
    SaveGame game;
    std::int32_t previous = 0;
    ASSERT_TRUE(ReadSaveStep(used, game, previous).status);
    EXPECT_EQ(game.Header.Money, 200);

    // No path is passed here, so the loader has to pick the copy by itself.
    ItemCatalogue table;
    ASSERT_TRUE(LoadItemCatalogue(table));
    EXPECT_EQ(LookupItemName(table, 0), "VirtualStore");
    // A slot without a copy is the game folder's own.
    EXPECT_EQ(GameFileInUse("Save.002"), "Save.002");
}

TEST_F(VirtualStoreGame, ASaveWindowsLetsUsWriteIsWrittenWhereItIs)
{
    writeAll(m_game / "Save.001", saveWithMoney(100));
    ASSERT_EQ(GameFileInUse("Save.001"), "Save.001");
    SaveGame loaded;
    std::int32_t previous = 0;
    ASSERT_TRUE(ReadSaveStep("Save.001", loaded, previous).status);
    SaveGame edited = loaded;
    edited.Header.Money = 5;

    const WriteStepResult written = WriteSaveStep("Save.001", edited, loaded);
    ASSERT_TRUE(written.status) << written.status.message;
    // An empty writtenTo means the save went to the name that was asked for.
    EXPECT_TRUE(written.writtenTo.empty());
    EXPECT_EQ(test::GetInt32(readAll(m_game / "Save.001"), kMoney), 5);
    EXPECT_FALSE(fs::exists(m_copy));
}

TEST_F(VirtualStoreGame, AnEditOfTheCopyIsWrittenToTheCopy)
{
    const Bytes programFiles = saveWithMoney(100);
    writeAll(m_game / "Save.001", programFiles);
    writeAll(m_copy / "Save.001", saveWithMoney(200));
    const std::string used = GameFileInUse("Save.001");
    SaveGame loaded;
    std::int32_t previous = 0;
    ASSERT_TRUE(ReadSaveStep(used, loaded, previous).status);
    SaveGame edited = loaded;
    edited.Header.Money = 7;

    const WriteStepResult written = WriteSaveStep(used, edited, loaded);
    ASSERT_TRUE(written.status) << written.status.message;
    EXPECT_EQ(test::GetInt32(readAll(m_copy / "Save.001"), kMoney), 7);
    EXPECT_EQ(readAll(m_game / "Save.001"), programFiles);
}

TEST_F(VirtualStoreGame, ACopyTheGameMadeSinceTheLoadIsComparedAndNotWrittenOver)
{
    const Bytes programFiles = saveWithMoney(100);
    writeAll(m_game / "Save.001", programFiles);
    SaveGame loaded;
    std::int32_t previous = 0;
    ASSERT_TRUE(ReadSaveStep("Save.001", loaded, previous).status);
    // The game saves meanwhile: Windows puts it into the VirtualStore.
    const Bytes gameSaved = saveWithMoney(300);
    // The Program Files save still matches what was loaded; the copy, with 300, does not.
    // Comparing with the former alone would miss the game's save.
    writeAll(m_copy / "Save.001", gameSaved);
    SaveGame edited = loaded;
    edited.Header.Money = 7;

    const WriteStepResult written = WriteSaveStep("Save.001", edited, loaded);
    EXPECT_FALSE(written.status);
    EXPECT_TRUE(written.changedOnDisk);
    EXPECT_NE(written.status.message.find("VirtualStore"), std::string::npos) << written.status.message;
    EXPECT_EQ(readAll(m_copy / "Save.001"), gameSaved);
    EXPECT_EQ(readAll(m_game / "Save.001"), programFiles);
}

TEST_F(VirtualStoreGame, ASaveWindowsRefusesBecomesTheCopyTheGameWouldHaveMade)
{
    // Bytes after the layout: Windows' copy keeps them, so must this one.
    Bytes programFiles = saveWithMoney(100);
    const Bytes trailing = test::RandomBytes(33, 41);
    programFiles.insert(programFiles.end(), trailing.begin(), trailing.end());
    writeAll(m_game / "Save.001", programFiles);
    SaveGame loaded;
    std::int32_t previous = 0;
    ASSERT_TRUE(ReadSaveStep("Save.001", loaded, previous).status);
    SaveGame edited = loaded;
    edited.Header.Money = 9;

    WriteStepResult written;
    {
        // The denial ends with this block, so the checks below run on the real system calls;
        // written is declared outside to outlive it.
        const WritesDeniedUnder denied(m_game);
        ASSERT_TRUE(WindowsDeniesWriting("Save.001"));
        written = WriteSaveStep("Save.001", edited, loaded);
    }
    ASSERT_TRUE(written.status) << written.status.message;
    EXPECT_EQ(written.writtenTo, copyName("Save.001"));
    // Named as the Explorer's address bar takes it, short enough to be shown whole.
    const std::string shown = R"(%LOCALAPPDATA%\VirtualStore)" + PathToUtf8(m_game).substr(2) + R"(\Save.001)";
    EXPECT_EQ(ShownVirtualStorePath(copyName("Save.001")), shown);
    EXPECT_NE(written.notice.find(shown), std::string::npos) << written.notice;
    // The original bytes with one number changed, so the 33 trailing bytes must reach the copy
    // too.
    Bytes expected = programFiles;
    test::PutInt32(expected, kMoney, 9);
    EXPECT_EQ(readAll(m_copy / "Save.001"), expected);
    EXPECT_EQ(readAll(m_game / "Save.001"), programFiles);
    // Nothing else in the new folder: the temporary file was renamed into place.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_copy), fs::directory_iterator()), 1);
    // The next load has to find the new copy, or the edit would seem lost.
    EXPECT_EQ(GameFileInUse("Save.001"), copyName("Save.001"));
}

TEST_F(VirtualStoreGame, AReadOnlySaveIsRefusedAndNoCopyIsMade)
{
    writeAll(m_game / "Save.001", saveWithMoney(100));
    ASSERT_TRUE(SetFileAttributesW((m_game / "Save.001").c_str(), FILE_ATTRIBUTE_READONLY));
    SaveGame loaded;
    std::int32_t previous = 0;
    ASSERT_TRUE(ReadSaveStep("Save.001", loaded, previous).status);
    SaveGame edited = loaded;
    edited.Header.Money = 9;

    // Opening a read-only file for writing also fails with access denied, so the error alone does
    // not tell the two cases apart. This one must not count as Windows' refusal, or a copy would
    // be made around the attribute.
    EXPECT_FALSE(WindowsDeniesWriting("Save.001"));
    const WriteStepResult written = WriteSaveStep("Save.001", edited, loaded);
    EXPECT_FALSE(written.status);
    EXPECT_FALSE(fs::exists(m_copy));
}

// karben_save.exe through cmd, as a script runs it: its standard output.
std::string runCommandLine(const std::wstring& arguments)
{
    // The build may give the path with forward slashes, which cmd can take for the start of an
    // option.
    const fs::path program = fs::path(KARBEN_SAVE_PROGRAM).make_preferred();
    // cmd strips the first and last quote of such a line, so the extra outer pair is used up and
    // the quotes around the program and its file remain.
    const std::wstring command = L"\"\"" + program.wstring() + L"\" " + arguments + L" 2>NUL\"";
    std::string out;
    if (FILE* pipe = _wpopen(command.c_str(), L"rb")) {
        char buffer[4096];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
            out.append(buffer, got);
        }
        (void)_pclose(pipe);
    }
    return out;
}

std::string inJson(std::string text)
{
    // Steps by 2 to pass both the inserted backslash and the one found; a step of 1 would find the
    // same one again without end. C:\a becomes C:\\a.
    for (std::size_t at = 0; (at = text.find('\\', at)) != std::string::npos; at += 2) {
        text.insert(at, 1, '\\');
    }
    return text;
}

TEST_F(VirtualStoreGame, TheCommandLineReadsWritesAndNamesTheCopy)
{
    const Bytes programFiles = saveWithMoney(100);
    writeAll(m_game / "Save.001", programFiles);
    writeAll(m_copy / "Save.001", saveWithMoney(200));
    // The command line is given the Program Files name, so the 200 in the dump and the copy's path
    // in both reports show that the program itself switched to the copy.
    const std::wstring given = L"\"" + (m_game / "Save.001").wstring() + L"\"";
    const std::string file = "\"file\": \"" + inJson(copyName("Save.001")) + "\"";

    const std::string dump = runCommandLine(L"dump " + given);
    EXPECT_NE(dump.find(file), std::string::npos) << dump;
    EXPECT_NE(dump.find("\"money\": 200"), std::string::npos) << dump;

    const std::string set = runCommandLine(L"set " + given + L" /money=5 --in-place --json-report");
    EXPECT_NE(set.find(file), std::string::npos) << set;
    EXPECT_EQ(test::GetInt32(readAll(m_copy / "Save.001"), kMoney), 5);
    EXPECT_EQ(readAll(m_game / "Save.001"), programFiles);
}

} // namespace
} // namespace karben
