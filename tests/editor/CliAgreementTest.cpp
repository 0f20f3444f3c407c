// The window and karben_save hand their edits to the same rules: the same
// edit made in the window and with `karben_save set` gives the same bytes.

#include "EditorTest.h"
#include "cli/Commands.h"

#include <fstream>
#include <iterator>
#include <sstream>

namespace karben::test {
namespace {

// Adds nothing to EditorTest; it only gives these tests a name of their own.
class CliAgreementTest : public EditorTest {};

TEST_F(CliAgreementTest, TheSameEditGivesTheSameBytes)
{
    std::vector<CharacterContents> characters = {Character("A", 10, 2), Character("B", 20), Character("C", 30, 1)};
    SaveContents contents = MakeContents(NumberedItems(4), characters, 500);
    contents.trailingBytes = 6;
    const Bytes original = BuildSaveFile(contents).bytes;
    writeSave(1, original);
    {
        // A second copy of the same bytes, so that the window and the command each start from the
        // original and neither sees the other's edit.
        std::ofstream copy(m_dir.path() / "cli.sav", std::ios::binary);
        copy.write(reinterpret_cast<const char*>(original.data()), static_cast<std::streamsize>(original.size()));
    }

    startEditor();
    openSlot(1);
    typeInto(QStringLiteral("Text1"), QStringLiteral("-77"));
    // Box numbers turn into paths by dividing by 13: 14 is 1 * 13 + 1, so /characters/1/values/1,
    // and 35 is 2 * 13 + 9, so /characters/2/values/9.
    typeInto(QStringLiteral("txtVal1(14)"), QStringLiteral("2147483647"));
    typeInto(QStringLiteral("txtVal1(35)"), QStringLiteral("0"));
    typeInto(QStringLiteral("txtItemAmount(3)"), QStringLiteral("9"));
    pickItem(1, 135);
    clickSave();
    EXPECT_TRUE(takeMessages().empty());

    // The command runs inside this process with its output caught in strings. It is given a bare
    // file name, so the current folder has to be the test's game folder.
    std::ostringstream out;
    std::ostringstream err;
    const int code =
        cli::RunCommandLine({"set", "cli.sav", "/money=-77", "/characters/1/values/1=2147483647",
                             "/characters/2/values/9=0", "/items/3/amount=9", "/items/1/id=135", "--in-place"},
                            {out, err}, "test");
    ASSERT_EQ(code, 0) << err.str();

    std::ifstream in(m_dir.path() / "cli.sav", std::ios::binary);
    const Bytes fromCli{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Guards the comparison below, which would also hold if neither side had written anything.
    EXPECT_NE(readSave(1), original);
    EXPECT_EQ(readSave(1), fromCli);
}

} // namespace
} // namespace karben::test
