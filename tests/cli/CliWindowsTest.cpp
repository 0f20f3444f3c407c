// karben_save.exe itself under the Korean code page (949): a save with a
// Korean file name given on the wide command line, its CP949 character
// name printed as UTF-8, and a set in place.

#include "CliRun.h"
#include "support/TempGameDir.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>

namespace karben::test {
namespace {

namespace fs = std::filesystem;

struct ProgramRun {
    int code = -1;
    std::string out;
};

// Through cmd, as a script would run it; standard output caught.
ProgramRun runProgram(const std::wstring& arguments)
{
    const fs::path program = fs::path(KARBEN_SAVE_PROGRAM).make_preferred();
    const std::wstring command = L"\"\"" + program.wstring() + L"\" " + arguments + L" 2>NUL\"";
    ProgramRun run;
    FILE* pipe = _wpopen(command.c_str(), L"rb");
    if (pipe == nullptr) {
        return run;
    }
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        run.out.append(buffer, got);
    }
    run.code = _pclose(pipe);
    return run;
}

TEST(CliOnWindows, KoreanNamesPassThroughTheCodePageAndTheCommandLine)
{
    ASSERT_EQ(GetACP(), 949u) << "run under the Korean locale";
    TempGameDir dir;
    Bytes save = BuildSave({0, 1, {0}}, 5);
    const SaveOffsets offsets = OffsetsOf({0, 1, {0}});
    // "아린" in code page 949, ended by a zero byte.
    PutBytes(save, offsets.characters[0].name, std::string("\xBE\xC6\xB8\xB0\0", 5));
    const fs::path file = dir.path() / L"세이브.001";
    WriteAll(file, save);
    const std::wstring quoted = L"\"" + file.wstring() + L"\"";

    const ProgramRun dump = runProgram(L"dump " + quoted);
    EXPECT_EQ(dump.code, 0);
    EXPECT_NE(dump.out.find("\"name\": \"아린\""), std::string::npos) << dump.out;
    EXPECT_NE(dump.out.find("세이브.001\","), std::string::npos) << dump.out;
    const ProgramRun get = runProgram(L"get " + quoted + L" /characters/0/name --raw-output");
    EXPECT_EQ(get.code, 0);
    EXPECT_EQ(get.out, "아린\r\n");

    const ProgramRun set = runProgram(L"set " + quoted + L" /money=5 --in-place");
    EXPECT_EQ(set.code, 0) << set.out;
    EXPECT_NE(set.out.find("/money: "), std::string::npos) << set.out;
    EXPECT_NE(set.out.find(" → 5"), std::string::npos) << set.out;
    EXPECT_EQ(GetInt32(ReadAll(file), 97), 5);
}

} // namespace
} // namespace karben::test
