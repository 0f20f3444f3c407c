// Korean text to a Windows console at code pages 949 and 65001, written in
// pieces that cut its characters, as the programs' streams flush it; and
// the same text redirected to a file, as its UTF-8 bytes.

#include "console/Console.h"

#include "support/SaveBytes.h"
#include "support/TempGameDir.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

namespace karben::console {
namespace {

// The console the test runs in (CTest starts it on a terminal of its own,
// where Wine gives it one), its screen cleared and the cursor at the top;
// standard output and error lead to it. The code page is put back afterwards.
class TestConsole {
public:
    TestConsole()
    {
        m_output = GetStdHandle(STD_OUTPUT_HANDLE);
        m_error = GetStdHandle(STD_ERROR_HANDLE);
        m_codePage = GetConsoleOutputCP();
        m_screen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
        CONSOLE_SCREEN_BUFFER_INFO info{};
        if (m_screen == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(m_screen, &info)) {
            return;
        }
        DWORD done = 0;
        const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
        FillConsoleOutputCharacterW(m_screen, L' ', cells, COORD{0, 0}, &done);
        SetConsoleCursorPosition(m_screen, COORD{0, 0});
        SetStdHandle(STD_OUTPUT_HANDLE, m_screen);
        SetStdHandle(STD_ERROR_HANDLE, m_screen);
        m_ready = true;
    }
    ~TestConsole()
    {
        SetStdHandle(STD_OUTPUT_HANDLE, m_output);
        SetStdHandle(STD_ERROR_HANDLE, m_error);
        if (m_codePage != 0) {
            SetConsoleOutputCP(m_codePage);
        }
        if (m_screen != INVALID_HANDLE_VALUE) {
            CloseHandle(m_screen);
        }
    }
    TestConsole(const TestConsole&) = delete;
    TestConsole& operator=(const TestConsole&) = delete;

    [[nodiscard]] bool ready() const { return m_ready; }

    // The row's first `length` cells.
    [[nodiscard]] std::wstring row(SHORT y, DWORD length) const
    {
        std::wstring cells(length, L'\0');
        DWORD read = 0;
        ReadConsoleOutputCharacterW(m_screen, cells.data(), length, COORD{0, y}, &read);
        cells.resize(read);
        return cells;
    }

private:
    HANDLE m_output = nullptr;
    HANDLE m_error = nullptr;
    HANDLE m_screen = INVALID_HANDLE_VALUE;
    UINT m_codePage = 0;
    bool m_ready = false;
};

class ConsoleAtCodePage : public ::testing::TestWithParam<UINT> {};

TEST_P(ConsoleAtCodePage, ShowsKoreanWrittenInPiecesAndLeavesTheCodePage)
{
    const TestConsole console;
    ASSERT_TRUE(console.ready()) << "no console: run on a terminal";
    ASSERT_TRUE(SetConsoleOutputCP(GetParam()));
    ASSERT_TRUE(IsConsole(Stream::Output));
    {
        ConsoleStream out(Stream::Output, std::cout);
        // A byte at a time, flushed after each: every Hangul syllable is cut twice.
        for (const char c : std::string("카르벤 세이브")) {
            out.stream() << c << std::flush;
        }
        out.stream() << "\n아린: 500 → 5\n";
    }
    EXPECT_EQ(console.row(0, 7), L"카르벤 세이브");
    EXPECT_EQ(console.row(1, 11), L"아린: 500 → 5");
    EXPECT_EQ(GetConsoleOutputCP(), GetParam());
}

INSTANTIATE_TEST_SUITE_P(CodePages, ConsoleAtCodePage, ::testing::Values(949u, 65001u));

// Started from the console, as from a command prompt; its exit code.
DWORD runInConsole(const std::wstring& program, const std::wstring& arguments)
{
    std::wstring command = L"\"" + program + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        return ~DWORD{0};
    }
    WaitForSingleObject(process.hProcess, 120000);
    DWORD code = ~DWORD{0};
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

TEST(ProgramInConsole, PrintsKoreanAndLeavesTheCodePage)
{
    const TestConsole console;
    ASSERT_TRUE(console.ready()) << "no console: run on a terminal";
    ASSERT_TRUE(SetConsoleOutputCP(949));
    test::TempGameDir dir;
    test::Bytes save = test::BuildSave({0, 1, {0}}, 7);
    // "아린" in code page 949, ended by a zero byte.
    test::PutBytes(save, test::OffsetsOf({0, 1, {0}}).characters[0].name, std::string("\xBE\xC6\xB8\xB0\0", 5));
    dir.writeFile("Save.001", save);

    const std::wstring program = std::filesystem::path(KARBEN_SAVE_PROGRAM).make_preferred().wstring();
    EXPECT_EQ(runInConsole(program, L"get Save.001 /characters/0/name --raw-output"), 0u);
    EXPECT_EQ(console.row(0, 2), L"아린");
    EXPECT_EQ(GetConsoleOutputCP(), 949u);
}

#ifdef KARBEN_EDITOR_PROGRAM
TEST(ProgramInConsole, TheEditorAnswersInTheConsoleItWasStartedFrom)
{
    const TestConsole console;
    ASSERT_TRUE(console.ready()) << "no console: run on a terminal";
    ASSERT_TRUE(SetConsoleOutputCP(949));
    const std::wstring program = std::filesystem::path(KARBEN_EDITOR_PROGRAM).make_preferred().wstring();
    EXPECT_EQ(runInConsole(program, L"--help"), 0u);
    EXPECT_EQ(console.row(0, 60).rfind(L"사용법: karben_editor [GAME_DIR | SAVE_FILE]", 0), 0u) << "no usage";
    EXPECT_EQ(GetConsoleOutputCP(), 949u);
}
#endif

TEST(ConsoleRedirected, GivesTheUtf8BytesAsTheyAre)
{
    wchar_t folder[MAX_PATH];
    ASSERT_GT(GetTempPathW(MAX_PATH, folder), 0u);
    const std::wstring name = std::wstring(folder) + L"karben-console-" + std::to_wstring(GetCurrentProcessId());
    const HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    const HANDLE previous = GetStdHandle(STD_ERROR_HANDLE);
    SetStdHandle(STD_ERROR_HANDLE, file);
    EXPECT_FALSE(IsConsole(Stream::Error));
    const bool written = WriteText(Stream::Error, "카르벤\n");
    SetStdHandle(STD_ERROR_HANDLE, previous);
    CloseHandle(file);
    EXPECT_TRUE(written);

    std::ifstream in(std::filesystem::path(name), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    in.close();
    DeleteFileW(name.c_str());
    EXPECT_EQ(bytes, "카르벤\n");
}

TEST(WholeCharacters, KeepsACutCharacterBack)
{
    const std::string text = "a카"; // 61 EC B9 B4
    EXPECT_EQ(WholeCharacters(text), 4u);
    EXPECT_EQ(WholeCharacters(text.substr(0, 3)), 1u);
    EXPECT_EQ(WholeCharacters(text.substr(0, 2)), 1u);
    EXPECT_EQ(WholeCharacters("\xF0\x9F\x98"), 0u);
    EXPECT_EQ(WholeCharacters(""), 0u);
}

} // namespace
} // namespace karben::console
