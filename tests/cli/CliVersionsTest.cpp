// Versions from the command line: each writing command keeps one version of
// the bytes it replaces; versions lists and shows them; restore puts one back
// and keeps what it replaced; a version that cannot be kept stops the write
// with exit 5 unless --no-version is given.

#include "CliRun.h"
#include "CliSaves.h"
#include "fileio/Sha256.h"
#include "fileio/Versions.h"
#include "support/DataFolder.h"
#include "support/StateFolder.h"
#include "support/TempGameDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace karben::test {
namespace {

namespace fs = std::filesystem;

// Points both the state and the data folder into the temporary game folder, since the versions lie
// under the state folder on Windows and under the data folder elsewhere. A test starts with
// SmallSave() as a.sav and no version kept.
class CliVersionsTest : public ::testing::Test {
protected:
    CliVersionsTest() : m_state(m_dir.path() / "state"), m_data(m_dir.path() / "data")
    {
        WriteAll(file(), SmallSave());
    }
    [[nodiscard]] fs::path file() const { return m_dir.path() / "a.sav"; }
    void writeText(const std::string& name, const std::string& text) const
    {
        WriteAll(m_dir.path() / name, Bytes(text.begin(), text.end()));
    }
    [[nodiscard]] static nlohmann::json listed()
    {
        const CliRun run = RunCli({"versions", "a.sav", "--json"});
        EXPECT_EQ(run.code, 0) << run.err;
        return nlohmann::json::parse(run.out);
    }
    [[nodiscard]] static std::size_t versionFiles()
    {
        std::size_t count = 0;
        std::error_code ec;
        // A store that was never made sets ec in the constructor, so the loop does not run and the
        // count is 0. An error on a later step ends the count early with what was found so far.
        for (fs::recursive_directory_iterator it(VersionsFolder(), ec), end; !ec && it != end; it.increment(ec)) {
            count += it->is_regular_file() ? 1 : 0;
        }
        return count;
    }

    // Must stay first: the two folders below take their paths from it, so it has to be built
    // before them and destroyed after them.
    TempGameDir m_dir;
    StateFolder m_state;
    DataFolder m_data;
};

struct Writer {
    const char* label;
    std::vector<std::string> arguments;
    std::string file; // written first when not empty
    std::string text;
};

TEST_F(CliVersionsTest, EachWritingCommandKeepsOneVersionOfTheBytesItReplaces)
{
    const CliRun dump = RunCli({"dump", "a.sav"});
    nlohmann::json edited = nlohmann::json::parse(dump.out);
    edited["money"] = 4242;
    const std::vector<Writer> writers = {
        {"set", {"set", "a.sav", "/money=5", "--in-place"}, "", ""},
        {"patch",
         {"patch", "a.sav", "--patch", "p.json", "--in-place"},
         "p.json",
         R"([{"op":"replace","path":"/money","value":6}])"},
        {"apply", {"apply", "e.json", "--to", "a.sav", "--in-place"}, "e.json", edited.dump()},
    };
    for (const Writer& writer : writers) {
        // Each writer gets a store of its own, such as data-set or data-patch, with both folders
        // set to it so that the platform does not matter. Versions kept for an earlier writer
        // therefore stay out of the counts, and the number is 1 each time.
        const fs::path data = m_dir.path() / (std::string("data-") + writer.label);
        const DataFolder own(data);
        const StateFolder state(data);
        WriteAll(file(), SmallSave());
        if (!writer.file.empty()) {
            writeText(writer.file, writer.text);
        }
        const CliRun run = RunCli(writer.arguments);
        ASSERT_EQ(run.code, 0) << writer.label << ": " << run.err;
        const nlohmann::json versions = listed();
        ASSERT_EQ(versions.size(), 1u) << writer.label;
        EXPECT_EQ(versions[0]["number"], 1);
        EXPECT_EQ(versions[0]["size"], SmallSave().size());
        EXPECT_EQ(versions[0]["sha256"], Sha256Hex(SmallSave())) << writer.label;
        const std::string preview = versions[0]["preview"];
        EXPECT_TRUE(preview.starts_with("Arin, Bo · 소지금 ") && preview.ends_with(" · 아이템 2개")) << preview;
        // Run again: the file holds those values already, and nothing is
        // kept (an edited dump names the file as it is now).
        if (writer.file == "e.json") {
            writeText("e.json", RunCli({"dump", "a.sav"}).out);
        }
        ASSERT_EQ(RunCli(writer.arguments).code, 0) << writer.label;
        EXPECT_EQ(listed().size(), 1u) << writer.label;
    }
}

TEST_F(CliVersionsTest, ANewFileAndADryRunKeepNone)
{
    EXPECT_EQ(RunCli({"set", "a.sav", "/money=5", "-o", "b.sav"}).code, 0);
    EXPECT_EQ(RunCli({"set", "a.sav", "/money=5", "--dry-run"}).code, 0);
    // Counts files in the whole store, not the versions of a.sav, so that one kept for b.sav would
    // show as well.
    EXPECT_EQ(versionFiles(), 0u);
}

TEST_F(CliVersionsTest, VersionsListsNewestFirstAndShowsOneAsItsDump)
{
    ASSERT_EQ(RunCli({"set", "a.sav", "/money=5", "--in-place"}).code, 0);
    // These are the bytes the second set replaces, so they become version 2; version 1 holds
    // SmallSave().
    const Bytes five = ReadAll(file());
    ASSERT_EQ(RunCli({"set", "a.sav", "/money=6", "--in-place"}).code, 0);

    const CliRun lines = RunCli({"versions", "a.sav"});
    ASSERT_EQ(lines.code, 0) << lines.err;
    // Version 2 must begin the output at offset 0, and version 1 must begin a later line, which
    // shows the order.
    const std::size_t second = lines.out.find("2  ");
    const std::size_t first = lines.out.find("\n1  ");
    ASSERT_EQ(second, 0u) << lines.out;
    ASSERT_NE(first, std::string::npos) << lines.out;
    EXPECT_NE(
        lines.out.find(std::to_string(five.size()) + "  " + Sha256Hex(five) + "  Arin, Bo · 소지금 5 · 아이템 2개"),
        std::string::npos)
        << lines.out;

    // The same dump as of a file holding those bytes, but for its name.
    WriteAll(m_dir.path() / "five.sav", five);
    nlohmann::json expected = nlohmann::json::parse(RunCli({"dump", "five.sav"}).out);
    const CliRun shown = RunCli({"versions", "a.sav", "--show", "2"});
    ASSERT_EQ(shown.code, 0) << shown.err;
    nlohmann::json got = nlohmann::json::parse(shown.out);
    expected.erase("file");
    got.erase("file");
    EXPECT_EQ(got, expected);

    // Two versions exist, so 3 is one past the end and 0 one before the start; x and -1 are no
    // version numbers either. The message repeats the argument as it was typed.
    for (const char* wrong : {"3", "0", "x", "-1"}) {
        const CliRun unknown = RunCli({"versions", "a.sav", "--show", wrong});
        EXPECT_EQ(unknown.code, 3) << wrong;
        EXPECT_NE(unknown.err.find(std::string("no such version: ") + wrong), std::string::npos) << unknown.err;
    }
    EXPECT_EQ(RunCli({"versions", "a.sav", "--json", "--show", "1"}).code, 2);
    EXPECT_EQ(RunCli({"versions"}).code, 2);
}

TEST_F(CliVersionsTest, RestorePutsTheBytesBackAndKeepsWhatItReplaced)
{
    ASSERT_EQ(RunCli({"set", "a.sav", "/money=5", "--in-place"}).code, 0);
    // The game writes more after the layout meanwhile: another shape.
    Bytes game = ReadAll(file());
    game.insert(game.end(), 100, 0x42);
    WriteAll(file(), game);

    // Compared twice below: after the dry run and after the four refused restores, none of which
    // may touch the file.
    const FileState before = AgeAndRead(file());
    const CliRun dry = RunCli({"restore", "a.sav", "1", "--dry-run"});
    EXPECT_EQ(dry.code, 0) << dry.err;
    EXPECT_NE(dry.out.find("would restore version 1"), std::string::npos) << dry.out;
    EXPECT_EQ(ReadState(file()), before);
    // Exactly one of --dry-run and --in-place is needed: neither gives 2, and so do both.
    EXPECT_EQ(RunCli({"restore", "a.sav", "1"}).code, 2);
    EXPECT_EQ(RunCli({"restore", "a.sav", "1", "--dry-run", "--in-place"}).code, 2);
    for (const char* wrong : {"2", "x"}) {
        EXPECT_EQ(RunCli({"restore", "a.sav", wrong, "--in-place"}).code, 3) << wrong;
    }
    EXPECT_EQ(ReadState(file()), before);

    const CliRun run = RunCli({"restore", "a.sav", "1", "--in-place"});
    ASSERT_EQ(run.code, 0) << run.err;
    // The whole file is put back, so the 100 bytes added after the layout are gone from it and
    // live on only in version 2.
    EXPECT_EQ(ReadAll(file()), SmallSave());
    const nlohmann::json versions = listed();
    ASSERT_EQ(versions.size(), 2u);
    EXPECT_EQ(versions[0]["number"], 2);
    EXPECT_EQ(versions[0]["sha256"], Sha256Hex(game));

    // Without a version the restore keeps nothing.
    ASSERT_EQ(RunCli({"restore", "a.sav", "2", "--in-place", "--no-version"}).code, 0);
    EXPECT_EQ(ReadAll(file()), game);
    // The SmallSave() bytes just replaced were not kept as a third version.
    EXPECT_EQ(listed().size(), 2u);
}

TEST_F(CliVersionsTest, AVersionThatCannotBeKeptStopsTheWriteWithExitFive)
{
#ifdef _WIN32
    const fs::path versions = m_dir.path() / "state" / "karben" / "versions";
#else
    const fs::path versions = m_dir.path() / "data" / "karben" / "versions";
#endif
    fs::create_directories(versions.parent_path());
    // A plain file where the folder should be makes it impossible to create the folder or anything
    // in it. Only the parent folders are made above, so the name is still free for it.
    std::ofstream(versions) << "not a folder";
    const FileState before = AgeAndRead(file());
    const CliRun run = RunCli({"set", "a.sav", "/money=5", "--in-place"});
    EXPECT_EQ(run.code, 5) << run.err;
    EXPECT_NE(run.err.find("지금 내용을 이전 버전으로 " + versions.string() + " 폴더에 남기지 못했습니다"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("--no-version"), std::string::npos) << run.err;
    EXPECT_EQ(ReadState(file()), before);

    // The plain file is still in the way, so this write succeeds only because no version is tried.
    const CliRun without = RunCli({"set", "a.sav", "/money=5", "--no-version", "--in-place"});
    EXPECT_EQ(without.code, 0) << without.err;
    // The money is an int32 at byte 97 of the save.
    EXPECT_EQ(GetInt32(ReadAll(file()), 97), 5);
    // dump writes no save, so it refuses the option as a wrong command line.
    EXPECT_EQ(RunCli({"dump", "a.sav", "--no-version"}).code, 2);
}

} // namespace
} // namespace karben::test
