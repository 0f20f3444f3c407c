// The window with a game under C:\Program Files (x86) and the VirtualStore
// copies Windows keeps of its saves, laid out as Windows lays them out (Wine
// does not virtualize). Windows only.

#ifdef _WIN32

#include "EditorTest.h"
#include "fileio/GamePath.h"
#include "fileio/OsSeam.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QMenuBar>

#include <cerrno>
#include <cstdlib>
#include <cwchar>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <windows.h>

namespace karben::test {
namespace {

namespace fs = std::filesystem;

// Runs the whole editor window against a real folder under Program Files (x86) and its counterpart
// under VirtualStore. The fixture lays out both folders and points LOCALAPPDATA at the matching
// profile; a test then writes differing amounts of money into the two places, so the number in the
// money box tells which file was read. The last test also puts refusing functions into
// os::sys::g_calls, which act on the folder in g_denied. Those globals, the environment and the
// current directory outlive a test, so the fixture's destructor puts them back. The constant is
// the byte offset of the money in a save.
constexpr std::size_t kMoney = 97;

// Returns the length without the terminator on success, but the needed size when the buffer is too
// small. A result above MAX_PATH therefore means a value that did not fit; it gives an empty
// string, as an unset variable does.
std::wstring environment(const wchar_t* name)
{
    wchar_t buffer[MAX_PATH + 1];
    const DWORD size = GetEnvironmentVariableW(name, buffer, MAX_PATH + 1);
    return size > 0 && size <= MAX_PATH ? std::wstring(buffer, size) : std::wstring();
}

// Makes the missing parent folders first, so a test can write a copy before any VirtualStore
// folder for this game exists.
void writeAll(const fs::path& path, const Bytes& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened gives no bytes, so a comparison with a real save then fails.
Bytes readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Saves built here differ in their money alone. Item 5 is the one entry in the table the fixture
// writes.
Bytes saveWithMoney(std::int32_t money)
{
    return BuildSaveFile(MakeContents({{5, 1}}, {Character(kArin, 1)}, money)).bytes;
}

// Windows' answer to a user writing under the game folder: access denied.
std::wstring g_denied;

// Resolves the path first, so a relative name is matched too, and ignores case as Windows does.
// The length must exceed the folder's, so the folder itself does not match, and an empty g_denied
// refuses nothing.
bool denied(const wchar_t* path)
{
    wchar_t full[4096];
    const DWORD size = GetFullPathNameW(path, 4096, full, nullptr);
    return !g_denied.empty() && size > g_denied.size() && _wcsnicmp(full, g_denied.c_str(), g_denied.size()) == 0;
}

class VirtualStoreWindow : public EditorTest {
protected:
    // The process id and the counter keep folder names apart between runs and between tests.
    // substr(2) cuts the drive: C:\Program Files (x86)\X becomes VirtualStore\Program Files
    // (x86)\X under the local folder. LOCALAPPDATA must be set before the editor starts, as the
    // tests expect copies there.
    VirtualStoreWindow()
    {
        m_localAppData = environment(L"LOCALAPPDATA");
        const std::wstring local = environment(L"USERPROFILE") + L"\\AppData\\Local";
        (void)_wputenv_s(L"LOCALAPPDATA", local.c_str());
        static int count = 0;
        m_game = fs::path(environment(L"ProgramFiles(x86)")) /
            (L"카르벤 창 " + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++count));
        m_copy = fs::path(local + L"\\VirtualStore" + m_game.wstring().substr(2));
        writeAll(m_game / "data" / "item.itm", BuildItemTable({{5, kGaGgak}}));
    }
    // The real system calls come back first, since a refusal still in force would hinder what
    // follows. The editor goes and the current directory moves away before the folders are
    // removed, because Windows does not delete a process's current directory. The error codes keep
    // remove_all from throwing in a destructor. Setting an empty LOCALAPPDATA removes it, which
    // restores an unset one.
    ~VirtualStoreWindow() override
    {
        os::sys::g_calls = os::sys::kSystemCalls;
        g_denied.clear();
        m_editor.reset();
        QDir::setCurrent(QString::fromStdWString(m_dir.path().wstring()));
        std::error_code error;
        fs::remove_all(m_game, error);
        fs::remove_all(m_copy, error);
        (void)_wputenv_s(L"LOCALAPPDATA", m_localAppData.c_str());
    }

    // Call it after the test has written its saves; a start that shows a message counts as a
    // failure.
    void start()
    {
        ASSERT_TRUE(startWith({QString::fromStdWString(m_game.wstring())}));
        EXPECT_TRUE(takeMessages().empty());
    }
    [[nodiscard]] QString copyName() const { return QString::fromStdWString((m_copy / "Save.001").wstring()); }

    std::wstring m_localAppData;
    fs::path m_game;
    fs::path m_copy;
};

// With both files present the copy wins for reading and for writing: 200 is shown, 7 lands in the
// copy, and the file in the game folder keeps its bytes with 100.
TEST_F(VirtualStoreWindow, ShowsAndSavesTheCopyTheGameReads)
{
    const Bytes programFiles = saveWithMoney(100);
    writeAll(m_game / "Save.001", programFiles);
    writeAll(m_copy / "Save.001", saveWithMoney(200));
    start();
    openSlot(1);
    EXPECT_EQ(box(QStringLiteral("Text1"))->text(), QStringLiteral("200"));
    EXPECT_TRUE(m_editor->accessibleDescription().contains(copyName()))
        << m_editor->accessibleDescription().toStdString();

    typeInto(QStringLiteral("Text1"), QStringLiteral("7"));
    clickSave();
    EXPECT_TRUE(takeMessages().empty());
    EXPECT_EQ(GetInt32(readAll(m_copy / "Save.001"), kMoney), 7);
    EXPECT_EQ(readAll(m_game / "Save.001"), programFiles);
}

// Slot 1 has both files and must preview 200 from the copy. Slot 2 has no copy, so its preview
// falls back to the game folder's 300.
TEST_F(VirtualStoreWindow, TheSlotMenuPreviewsTheCopy)
{
    writeAll(m_game / "Save.001", saveWithMoney(100));
    writeAll(m_copy / "Save.001", saveWithMoney(200));
    writeAll(m_game / "Save.002", saveWithMoney(300));
    start();
    auto* menu = control<QMenu>(QStringLiteral("mnuOpen"));
    // Opens the menu as a click would, so the tool tips are read while it is showing. Action names
    // count from 0, hence slot - 1.
    m_editor->menuBar()->setActiveAction(menu->menuAction());
    const auto preview = [&](int slot) {
        return control<QAction>(QStringLiteral("mnuOpenFile(%1)").arg(slot - 1))->toolTip();
    };
    EXPECT_TRUE(preview(1).contains(QStringLiteral("소지금 200"))) << preview(1).toStdString();
    EXPECT_TRUE(preview(2).contains(QStringLiteral("소지금 300"))) << preview(2).toStdString();
    menu->hide();
}

// The copy appears after the slot was opened, so reading again has to look for the file anew
// instead of returning to the path it loaded, which still holds 100.
TEST_F(VirtualStoreWindow, ReadingAgainFindsTheCopyTheGameMadeSince)
{
    writeAll(m_game / "Save.001", saveWithMoney(100));
    start();
    openSlot(1);
    EXPECT_EQ(box(QStringLiteral("Text1"))->text(), QStringLiteral("100"));
    EXPECT_FALSE(m_editor->accessibleDescription().contains(QStringLiteral("VirtualStore")));

    // The game saves meanwhile, and Windows puts that into the VirtualStore.
    writeAll(m_copy / "Save.001", saveWithMoney(300));
    clickReread();
    EXPECT_TRUE(takeMessages().empty());
    EXPECT_EQ(box(QStringLiteral("Text1"))->text(), QStringLiteral("300"));
    EXPECT_TRUE(m_editor->accessibleDescription().contains(copyName()))
        << m_editor->accessibleDescription().toStdString();
}

TEST_F(VirtualStoreWindow, ASaveWindowsRefusesGoesToTheCopyAndSaysWhere)
{
    const Bytes programFiles = saveWithMoney(100);
    writeAll(m_game / "Save.001", programFiles);
    start();
    openSlot(1);
    EXPECT_EQ(box(QStringLiteral("Text1"))->text(), QStringLiteral("100"));

    // Set after the slot has been loaded. From here the two replacements below refuse writes
    // inside the game folder, while the copy's folder stays writable.
    g_denied = m_game.wstring();
    // Reading has no flag bit of its own (_O_RDONLY is 0), so a write is recognized by the other
    // two. The replacement sets errno as well as returning -1, because a caller learns the reason
    // from there.
    os::sys::g_calls.wopen = [](const wchar_t* path, int flags, int mode) {
        if ((flags & (_O_WRONLY | _O_RDWR)) != 0 && denied(path)) {
            errno = EACCES;
            return -1;
        }
        return os::sys::kSystemCalls.wopen(path, flags, mode);
    };
    // The same refusal for files opened through the Windows call, which reports its reason by
    // SetLastError. Requests without these write rights go on to the system.
    os::sys::g_calls.createFile = [](const wchar_t* path, DWORD access, DWORD share, SECURITY_ATTRIBUTES* security,
                                     DWORD disposition, DWORD flags, HANDLE model) {
        if ((access & (GENERIC_WRITE | FILE_WRITE_DATA)) != 0 && denied(path)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return INVALID_HANDLE_VALUE;
        }
        return os::sys::kSystemCalls.createFile(path, access, share, security, disposition, flags, model);
    };
    typeInto(QStringLiteral("Text1"), QStringLiteral("9"));
    clickSave();

    const std::vector<CaughtMessage> messages = takeMessages();
    ASSERT_EQ(messages.size(), 1u);
    // The message keeps %LOCALAPPDATA% unexpanded, followed by the game's path without its drive.
    const QString shown = QStringLiteral(R"(%LOCALAPPDATA%\VirtualStore)") +
        QString::fromStdWString(m_game.wstring().substr(2)) + QStringLiteral(R"(\Save.001)");
    EXPECT_TRUE(messages[0].text.contains(shown)) << messages[0].text.toStdString();
    // No copy existed before this save, so finding 9 here shows that the save created it.
    EXPECT_EQ(GetInt32(readAll(m_copy / "Save.001"), kMoney), 9);
    EXPECT_EQ(readAll(m_game / "Save.001"), programFiles);
    // The copy is the open file from now on.
    EXPECT_TRUE(m_editor->accessibleDescription().contains(copyName()))
        << m_editor->accessibleDescription().toStdString();
    // A redirected save still counts as a save, so the edit mark is gone.
    EXPECT_FALSE(title().endsWith(QLatin1Char('*')));
}

} // namespace
} // namespace karben::test

#endif
