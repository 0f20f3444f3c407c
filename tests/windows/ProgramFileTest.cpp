// What Windows reads from the program files themselves before they run: the
// manifest (rights, long paths, scaling, the systems supported, the
// controls' style), the version Explorer shows and the icon.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {

// One program under test; the file name also serves as the expected OriginalFilename and, without
// its extension, as the test's name.
struct Program {
    const char* file; // the program file's name
    const wchar_t* path;
};

std::vector<Program> programs()
{
    // The wide literal next to the macro's narrow one makes the joined literal wide.
    std::vector<Program> all{{"karben_save.exe", L"" KARBEN_SAVE_PROGRAM}};
#ifdef KARBEN_EDITOR_PROGRAM
    all.push_back({"karben_editor.exe", L"" KARBEN_EDITOR_PROGRAM});
#endif
    return all;
}

class ProgramFile : public ::testing::TestWithParam<Program> {
protected:
    void SetUp() override
    {
        // Mapped as data: the program's code does not run and its imports are not loaded, yet the
        // resource functions accept the handle.
        m_module = LoadLibraryExW(GetParam().path, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(m_module, nullptr) << GetParam().file;
    }
    void TearDown() override
    {
        // TearDown also runs after the assertion in SetUp has failed, when there is no module to
        // free.
        if (m_module != nullptr) {
            FreeLibrary(m_module);
        }
    }

    [[nodiscard]] std::string manifest() const
    {
        // Type 24 is RT_MANIFEST, and id 1 is the one Windows reads for a program. Without it the
        // result is empty, which the test reports as such.
        HRSRC found = FindResourceW(m_module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
        if (found == nullptr) {
            return {};
        }
        // The resource belongs to the module and has no ending zero, so its size comes from
        // SizeofResource and the text is copied out.
        const auto* text = static_cast<const char*>(LockResource(LoadResource(m_module, found)));
        return std::string(text, SizeofResource(m_module, found));
    }

    HMODULE m_module = nullptr;
};

TEST_P(ProgramFile, HasItsManifest)
{
    const std::string text = manifest();
    ASSERT_FALSE(text.empty()) << "no manifest";
    for (
        const char* wanted : {
            R"(<requestedExecutionLevel level="asInvoker" uiAccess="false"/>)",
            R"(<longPathAware xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">true</longPathAware>)",
            R"(<dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">PerMonitorV2</dpiAwareness>)",
            R"(<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>)",
            R"(name="Microsoft.Windows.Common-Controls" version="6.0.0.0")",
        }) {
        // The match is on exact text: a manifest with other spacing or attribute order fails even
        // if it means the same.
        EXPECT_NE(text.find(wanted), std::string::npos) << wanted;
    }
}

TEST_P(ProgramFile, HasItsVersionAndIcon)
{
    const DWORD size = GetFileVersionInfoSizeW(GetParam().path, nullptr);
    ASSERT_GT(size, 0u);
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(GetParam().path, 0, size, info.data()));
    // Gives a version string as UTF-8, or an empty string if the key is missing, so the
    // comparisons below fail instead of reading a null pointer.
    const auto value = [&](const wchar_t* name) {
        wchar_t* text = nullptr;
        UINT length = 0;
        // The table is named by language and code page in hex: 0412 is Korean and 04B0 is 1200,
        // UTF-16. Strings stored under another pair are not found.
        const std::wstring key = std::wstring(L"\\StringFileInfo\\041204B0\\") + name;
        if (!VerQueryValueW(info.data(), key.c_str(), reinterpret_cast<void**>(&text), &length) || length == 0) {
            return std::string();
        }
        // Three bytes are enough for each UTF-16 unit; a surrogate pair needs four for its two.
        std::string utf8(static_cast<std::size_t>(length) * 3, '\0');
        const int bytes =
            WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), static_cast<int>(utf8.size()), nullptr, nullptr);
        // The count includes the ending zero because the input length was given as -1: "1.2" gives
        // 4 bytes and is cut to 3.
        utf8.resize(bytes > 0 ? static_cast<std::size_t>(bytes - 1) : 0);
        return utf8;
    };
    EXPECT_EQ(value(L"FileVersion"), KARBEN_VERSION);
    EXPECT_EQ(value(L"OriginalFilename"), GetParam().file);
    EXPECT_NE(value(L"FileDescription").find("카르벤"), std::string::npos);

    int icons = 0;
    EnumResourceNamesW(
        m_module, MAKEINTRESOURCEW(14), // RT_GROUP_ICON
        [](HMODULE, LPCWSTR, LPWSTR, LONG_PTR count) -> BOOL {
            // The last argument carries the counter's address, since the callback cannot capture.
            // Returning TRUE goes on to the next icon group.
            ++*reinterpret_cast<int*>(count);
            return TRUE;
        },
        reinterpret_cast<LONG_PTR>(&icons));
    EXPECT_EQ(icons, 1);
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramFile, ::testing::ValuesIn(programs()),
                         [](const ::testing::TestParamInfo<Program>& info) {
                             // GoogleTest allows no dot in a test name, so "karben_save.exe"
                             // becomes "karben_save".
                             return std::string(info.param.file).substr(0, std::string(info.param.file).find('.'));
                         });

#ifdef KARBEN_EDITOR_PROGRAM
// Started as the Explorer starts it, with no console and no standard handles:
// the text of the message box its main thread shows, closed with OK, and the
// exit code.
struct Box {
    std::wstring text;
    // Keeps this value if the program cannot be started, so the expected exit codes do not match.
    DWORD exitCode = ~DWORD{0};
};

Box boxOf(const std::wstring& arguments)
{
    const std::wstring program = L"" KARBEN_EDITOR_PROGRAM;
    // CreateProcessW may write into the command line, so it gets a buffer of its own.
    std::wstring command = L"\"" + program + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // The handles in the zeroed structure stay null, so the program is given no standard streams.
    startup.dwFlags = STARTF_USESTDHANDLES;
    PROCESS_INFORMATION process{};
    Box box;
    if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr, nullptr,
                        &startup, &process)) {
        return box;
    }
    HWND shown = nullptr;
    // Up to 600 rounds of 100 ms, about a minute. The wait on the process is also the pause
    // between looks, and it ends the search early if the program exits without a box.
    for (int k = 0; k < 600 && shown == nullptr; ++k) {
        EnumThreadWindows(
            process.dwThreadId,
            [](HWND window, LPARAM found) -> BOOL {
                wchar_t name[16] = {};
                GetClassNameW(window, name, 16);
                // The window class of standard dialogs, which message boxes use. FALSE stops the
                // enumeration at the first one.
                if (std::wstring(name) == L"#32770") {
                    *reinterpret_cast<HWND*>(found) = window;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&shown));
        if (shown == nullptr && WaitForSingleObject(process.hProcess, 100) == WAIT_OBJECT_0) {
            break;
        }
    }
    if (shown != nullptr) {
        // The box's window is found as soon as it is made, maybe before its
        // text is in it: a busy machine showed it empty.
        wchar_t text[4096] = {};
        // At most 200 tries 50 ms apart, about ten seconds; after that the text stays empty and
        // the caller's check fails.
        for (int k = 0; k < 200 && text[0] == L'\0'; ++k) {
            if (GetDlgItemTextW(shown, 0xFFFF, text, 4096) == 0) { // the box's text
                Sleep(50);
            }
        }
        box.text = text;
        // Posted as if OK had been pressed, without waiting for the box to handle it.
        PostMessageW(shown, WM_COMMAND, IDOK, 0);
    }
    if (WaitForSingleObject(process.hProcess, 30000) != WAIT_OBJECT_0) {
        // A program that hangs is ended after 30 seconds with 99, a code none of the tests
        // expects, so it cannot stall the run.
        TerminateProcess(process.hProcess, 99);
    }
    GetExitCodeProcess(process.hProcess, &box.exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return box;
}

TEST(EditorWithoutConsole, ShowsHelpVersionAndUsageInABox)
{
    const Box help = boxOf(L"--help");
    EXPECT_EQ(help.exitCode, 0u);
    EXPECT_NE(help.text.find(L"사용법: karben_editor [GAME_DIR | SAVE_FILE]"), std::wstring::npos);

    const Box version = boxOf(L"--version");
    EXPECT_EQ(version.exitCode, 0u);
    EXPECT_NE(version.text.find(L"karben_editor " KARBEN_WIDE_VERSION), std::wstring::npos);

    const std::wstring missing = LR"(C:\Games\카르벤 없는 폴더)";
    // Quoted because the path has spaces and must arrive as one argument.
    const Box refused = boxOf(L"\"" + missing + L"\"");
    EXPECT_EQ(refused.exitCode, 2u);
    // The path on a line of its own, then the usage, and no --help to point to.
    EXPECT_NE(refused.text.find(L":\n" + missing + L"\n"), std::wstring::npos);
    EXPECT_NE(refused.text.find(L"사용법: karben_editor"), std::wstring::npos);
    EXPECT_EQ(refused.text.find(L"--help'"), std::wstring::npos);
}
#endif

} // namespace
