// Where Windows keeps a virtualized program's writes: the path under
// %LOCALAPPDATA%\VirtualStore, for files inside the folders it virtualizes.

#include "fileio/VirtualStore.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace karben {
namespace {

const VirtualizedFolders kFolders{
    {R"(C:\Program Files)", R"(C:\Program Files (x86))", R"(C:\ProgramData)", R"(C:\Windows\)"},
    R"(C:\Users\player\AppData\Local\VirtualStore)"};
constexpr char kStore[] = R"(C:\Users\player\AppData\Local\VirtualStore)";

struct Case {
    const char* path;
    const char* counterpart; // nullptr: not virtualized
};

class VirtualStorePath : public ::testing::TestWithParam<Case> {};

TEST_P(VirtualStorePath, IsTheDrivelessPathUnderTheStore)
{
    const Case& c = GetParam();
    const std::optional<std::string> got = VirtualStoreCounterpart(c.path, kFolders);
    if (c.counterpart == nullptr) {
        EXPECT_FALSE(got.has_value()) << *got;
    } else {
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(*got, std::string(kStore) + c.counterpart);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VirtualStorePath,
    ::testing::Values(Case{R"(C:\Program Files (x86)\Karben\Save.001)", R"(\Program Files (x86)\Karben\Save.001)"},
                      // The path keeps its own spelling; Windows ignores the case of the root.
                      Case{R"(c:\program files (x86)\카르벤\data\item.itm)",
                           R"(\program files (x86)\카르벤\data\item.itm)"},
                      Case{"C:/Program Files/Karben/Save.002", R"(\Program Files\Karben\Save.002)"},
                      Case{R"(\\?\C:\Program Files\Karben\Save.003)", R"(\Program Files\Karben\Save.003)"},
                      Case{R"(C:\ProgramData\Karben\Save.004)", R"(\ProgramData\Karben\Save.004)"},
                      Case{R"(C:\Windows\Karben\Save.005)", R"(\Windows\Karben\Save.005)"},
                      // A root is a whole folder name, and the root itself is no file in it.
                      Case{R"(C:\Program Filesx\Karben\Save.001)", nullptr}, Case{R"(C:\Program Files (x86))", nullptr},
                      Case{R"(C:\Program Files (x86)\)", nullptr},
                      // Other drives, shares, other folders and relative names are never virtualized.
                      Case{R"(D:\Program Files\Karben\Save.001)", nullptr},
                      Case{R"(\\server\share\Program Files\Karben\Save.001)", nullptr},
                      Case{R"(C:\Games\Karben\Save.001)", nullptr}, Case{R"(Program Files\Karben\Save.001)", nullptr},
                      Case{R"(C:\Users\player\AppData\Local\VirtualStore\Program Files\Karben\Save.001)", nullptr}));

TEST(VirtualStorePath, NeedsTheStoreFolder)
{
    const VirtualizedFolders noStore{{R"(C:\Program Files)"}, ""};
    EXPECT_FALSE(VirtualStoreCounterpart(R"(C:\Program Files\Karben\Save.001)", noStore).has_value());
}

#ifndef _WIN32
TEST(VirtualStorePath, IsNeverUsedOutsideWindows)
{
    EXPECT_TRUE(SystemVirtualizedFolders().roots.empty());
    EXPECT_EQ(GameFileInUse("Save.001"), "Save.001");
    EXPECT_FALSE(WindowsDeniesWriting("Save.001"));
    EXPECT_EQ(ShownVirtualStorePath(R"(C:\Users\p\AppData\Local\VirtualStore\x\Save.001)"),
              R"(C:\Users\p\AppData\Local\VirtualStore\x\Save.001)");
}
#endif

} // namespace
} // namespace karben
