// set, patch and apply: only the named bytes change, every refusal leaves
// the file and its time alone and names the field, and the exit codes say
// what happened.

#include "CliRun.h"
#include "CliSaves.h"
#include "support/TempGameDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

namespace karben::test {
namespace {

namespace fs = std::filesystem;

// Gives each test its own folder with a new a.sav. Commands are given the bare name while the
// checks use the full path, so the tests depend on relative names resolving inside m_dir. The
// constructor's body runs after m_dir is built, which is why file() can be used there.
class CliEditTest : public ::testing::Test {
protected:
    CliEditTest() { WriteAll(file(), SmallSave()); }
    [[nodiscard]] fs::path file() const { return m_dir.path() / "a.sav"; }
    void writeText(const std::string& name, const std::string& text) const
    {
        WriteAll(m_dir.path() / name, Bytes(text.begin(), text.end()));
    }

    TempGameDir m_dir;
};

TEST_F(CliEditTest, EachFieldChangesOnlyItsOwnFourBytes)
{
    const Bytes original = SmallSave();
    for (const FieldPlace& field : EditableFields(SmallShape())) {
        // Starting again from the original for each field keeps one edit from hiding a stray byte
        // left by another.
        WriteAll(file(), original);
        // An item id must stay in the table; every other field takes any Int32.
        const bool isId = field.pointer.ends_with("/id");
        // The mask is not zero, so the new value differs from the old one whatever the save holds.
        // It leaves the sign bit alone and changes bits in three of the four bytes. For ids, 135
        // is the highest number these tests see accepted; 136 is refused in refusals().
        const std::int32_t value = isId ? 135 : GetInt32(original, field.offset) ^ 0x7f00ff01;
        const CliRun run = RunCli({"set", "a.sav", field.pointer + "=" + std::to_string(value), "--in-place"});
        ASSERT_EQ(run.code, 0) << field.pointer << run.err;
        // The whole file is compared, not just the field, so a byte changed anywhere else fails
        // the test too.
        Bytes expected = original;
        PutInt32(expected, field.offset, value);
        EXPECT_EQ(ReadAll(file()), expected) << field.pointer;
        EXPECT_NE(run.out.find(field.pointer + ": " + std::to_string(GetInt32(original, field.offset)) + " → " +
                               std::to_string(value)),
                  std::string::npos)
            << run.out;
    }
}

TEST_F(CliEditTest, NothingIsWrittenWithoutInPlaceOrANewFile)
{
    // Taken once before the three runs: if the state is still equal at the end, none of them
    // wrote.
    const FileState before = AgeAndRead(file());
    const CliRun dry = RunCli({"set", "a.sav", "/money=5", "--dry-run"});
    EXPECT_EQ(dry.code, 0) << dry.err;
    EXPECT_NE(dry.out.find("/money:"), std::string::npos);
    // Naming no destination at all is a usage error, and so is asking for a dry run and a write
    // together; both end in 2, before any edit counts.
    const CliRun none = RunCli({"set", "a.sav", "/money=5"});
    EXPECT_EQ(none.code, 2);
    const CliRun two = RunCli({"set", "a.sav", "/money=5", "--dry-run", "--in-place"});
    EXPECT_EQ(two.code, 2);
    EXPECT_EQ(ReadState(file()), before);
}

TEST_F(CliEditTest, ANewFileHoldsTheEditAndNeverReplacesOne)
{
    const Bytes original = SmallSave();
    const CliRun run = RunCli({"set", "a.sav", "/money=77", "-o", "b.sav"});
    ASSERT_EQ(run.code, 0) << run.err;
    Bytes expected = original;
    // 97 is the offset of the money in this save, written out here rather than looked up through
    // EditableFields.
    PutInt32(expected, 97, 77);
    EXPECT_EQ(ReadAll(m_dir.path() / "b.sav"), expected);
    EXPECT_EQ(ReadAll(file()), original);

    const FileState taken = AgeAndRead(m_dir.path() / "b.sav");
    // Asks for 1 where b.sav already holds 77, so an overwrite would show in the content as well
    // as in the exit code.
    const CliRun again = RunCli({"set", "a.sav", "/money=1", "-o", "b.sav"});
    EXPECT_EQ(again.code, 5);
    EXPECT_EQ(ReadState(m_dir.path() / "b.sav"), taken);
}

TEST_F(CliEditTest, AnIdOutsideTheTableMayStayAsRead)
{
    const Bytes original = SmallSave();
    // Item 1 holds 200 in the file: set to itself it is allowed; changed, not.
    EXPECT_EQ(RunCli({"set", "a.sav", "/items/1/id=200", "--in-place"}).code, 0);
    EXPECT_EQ(ReadAll(file()), original);
    // The refused 201 leaves 200 in place, so the next command still starts from an id outside the
    // table. That one may be changed to 0, which is inside it: the rule looks at the new value,
    // and at the old one only to let it stay.
    EXPECT_EQ(RunCli({"set", "a.sav", "/items/1/id=201", "--in-place"}).code, 3);
    EXPECT_EQ(RunCli({"set", "a.sav", "/items/1/id=0", "--in-place"}).code, 0);
}

// One row of the table that EveryRefusalLeavesTheFileAndNamesTheField runs: the optional file is
// written, the arguments are run, and the exit code and error text are compared with the last two
// fields.
struct Refusal {
    const char* label;
    std::vector<std::string> arguments;
    // The set rows leave this and the text empty, since their whole edit is in the arguments.
    std::string file; // written first, when not empty: a patch or an edited dump
    std::string text; // its text; "DUMP" is replaced by the save's dump with `change`
    int code;
    const char* named; // the pointer or key the message must name
};

std::vector<Refusal> refusals()
{
    // The patch rows share one command line and so do the apply rows; what differs between them is
    // the text put into p.json or e.json.
    const std::vector<std::string> patch = {"patch", "a.sav", "--patch", "p.json", "--in-place"};
    const std::vector<std::string> apply = {"apply", "e.json", "--to", "a.sav", "--in-place"};
    // The rows end in 3, except the stale sha256, which ends in 6 because the dump then belongs to
    // other content. 2147483648 and -2147483649 lie one step outside Int32 at either end. Where a
    // good edit comes with a bad one, the unchanged file shows that the good one was not written
    // by itself. The patch with the copy operation is named by "/1", the position of that
    // operation counted from zero, not by a field of the save.
    return {
        {"set float", {"set", "a.sav", "/money=1.5", "--in-place"}, "", "", 3, "/money"},
        {"set 1e3", {"set", "a.sav", "/money=1e3", "--in-place"}, "", "", 3, "/money"},
        {"set string", {"set", "a.sav", "/money=abc", "--in-place"}, "", "", 3, "/money"},
        {"set window rule", {"set", "a.sav", "/money=1,000", "--in-place"}, "", "", 3, "/money"},
        {"set too large",
         {"set", "a.sav", "/characters/1/values/9=2147483648", "--in-place"},
         "",
         "",
         3,
         "/characters/1/values/9"},
        {"set too small", {"set", "a.sav", "/items/0/amount=-2147483649", "--in-place"}, "", "", 3, "/items/0/amount"},
        {"set id 136", {"set", "a.sav", "/items/0/id=136", "--in-place"}, "", "", 3, "/items/0/id"},
        {"set id -1", {"set", "a.sav", "/items/0/id=-1", "--in-place"}, "", "", 3, "/items/0/id"},
        {"set unknown pointer",
         {"set", "a.sav", "/characters/0/name=1", "--in-place"},
         "",
         "",
         3,
         "/characters/0/name"},
        {"set item out of range", {"set", "a.sav", "/items/2/id=1", "--in-place"}, "", "", 3, "/items/2/id"},
        {"set hidden value",
         {"set", "a.sav", "/characters/0/values/10=1", "--in-place"},
         "",
         "",
         3,
         "/characters/0/values/10"},
        {"set one good one bad",
         {"set", "a.sav", "/money=1", "/items/0/id=999", "--in-place"},
         "",
         "",
         3,
         "/items/0/id"},
        {"patch float", patch, "p.json", R"([{"op":"replace","path":"/money","value":1.5}])", 3, "/money"},
        {"patch 1e3", patch, "p.json", R"([{"op":"replace","path":"/money","value":1e3}])", 3, "/money"},
        {"patch string", patch, "p.json", R"([{"op":"replace","path":"/money","value":"5"}])", 3, "/money"},
        {"patch id 136", patch, "p.json", R"([{"op":"replace","path":"/items/0/id","value":136}])", 3, "/items/0/id"},
        {"patch duplicate key", patch, "p.json", "[{\"op\":\"replace\",\"path\":\"/money\",\n\"value\":1,\"value\":2}]",
         3, "\"value\""},
        {"patch add", patch, "p.json", R"([{"op":"add","path":"/items/-","value":{"id":1,"amount":1}}])", 3,
         "/items/-"},
        {"patch remove", patch, "p.json", R"([{"op":"remove","path":"/items/0"}])", 3, "/items/0"},
        {"patch failed test", patch, "p.json",
         R"([{"op":"test","path":"/money","value":-1},{"op":"replace","path":"/money","value":1}])", 3, "/money"},
        {"patch unknown member", patch, "p.json", R"([{"op":"replace","path":"/money","value":1,"from":"/x"}])", 3,
         "\"from\""},
        {"apply changed name", apply, "e.json", "DUMP:/characters/0/name=\"Zed\"", 3, "/characters/0/name"},
        {"apply changed count", apply, "e.json", "DUMP:/itemCount=3", 3, "/itemCount"},
        {"apply float", apply, "e.json", "DUMP:/money=1.5", 3, "/money"},
        {"apply 1e3", apply, "e.json", "DUMP:/money=1e3", 3, "/money"},
        {"apply unknown member", apply, "e.json", "DUMP:/extra=1", 3, "/extra"},
        {"apply not a dump", apply, "e.json", "[1]", 3, "/sha256"},
        {"apply item id 136", apply, "e.json", "DUMP:/items/0/id=136", 3, "/items/0/id"},
        {"apply item amount 1.5", apply, "e.json", "DUMP:/items/0/amount=1.5", 3, "/items/0/amount"},
        {"patch bad op after a good one", patch, "p.json",
         R"([{"op":"replace","path":"/money","value":1},{"op":"copy","from":"/money","path":"/items/0/id"}])", 3, "/1"},
        {"apply stale sha256", apply, "e.json", "DUMP:/sha256=\"" + std::string(64, '0') + "\"", 6, "/sha256"},
    };
}

// The save's own dump with one member set (added when missing) to a JSON text.
std::string editedDump(const std::string& change)
{
    // The dump is taken from a.sav as it is now, so the caller must have written the save it wants
    // to edit before calling this.
    const CliRun dump = RunCli({"dump", "a.sav"});
    // Five is the length of "DUMP:". From "DUMP:/money=1.5" this leaves "/money=1.5", and the
    // split at the first equals sign gives "/money" and "1.5".
    const std::string assignment = change.substr(5);
    const std::size_t equals = assignment.find('=');
    const std::string pointer = assignment.substr(0, equals);
    const std::string value = assignment.substr(equals + 1);
    // Set through the text, so that 1e3 and 1.5 stay as written.
    std::string text = dump.out;
    // Only the last part of the pointer is searched for, and its first occurrence is edited:
    // "/items/0/id" looks for "id". The index plays no part, so this serves only for the first
    // such member in the text.
    const std::string member = pointer.substr(pointer.rfind('/') + 1);
    // Items have a "name" as well, so the character is found by the full text of its member and
    // not by the key alone.
    if (pointer == "/characters/0/name") {
        const std::size_t at = text.find("\"name\": \"Arin\"");
        return text.replace(at, std::string("\"name\": \"Arin\"").size(), "\"name\": " + value);
    }
    const std::size_t at = text.find("\"" + member + "\": ");
    if (at == std::string::npos) {
        // A member the dump lacks goes straight after the opening brace, followed by a comma:
        // "/extra=1" makes the text begin with {"extra": 1, and the old first member comes next.
        return text.replace(text.find('{'), 1, "{\"" + member + "\": " + value + ",");
    }
    // The four characters are the two quotes, the colon and the space: for "money" the value
    // starts 5 + 4 = 9 characters after the match.
    const std::size_t start = at + member.size() + 4;
    // The value ends at a comma, or at the line's end for the last member of an object. The old
    // value must therefore hold neither character itself.
    const std::size_t end = text.find_first_of(",\n", start);
    return text.replace(start, end - start, value);
}

TEST_F(CliEditTest, EveryRefusalLeavesTheFileAndNamesTheField)
{
    for (const Refusal& refusal : refusals()) {
        // Comes before editedDump, which dumps this very file; otherwise the sha256 in the dump
        // might not fit, and the rows would end in 6 instead of the refusal they are after.
        WriteAll(file(), SmallSave());
        if (!refusal.file.empty()) {
            writeText(refusal.file, refusal.text.rfind("DUMP:", 0) == 0 ? editedDump(refusal.text) : refusal.text);
        }
        // Taken after the helper files are written and just before the command, so only the
        // command under test can make a difference.
        const FileState before = AgeAndRead(file());
        const CliRun run = RunCli(refusal.arguments);
        EXPECT_EQ(run.code, refusal.code) << refusal.label << ": " << run.err;
        // Looks at the error stream alone; a field named only in the normal output would not do.
        EXPECT_NE(run.err.find(refusal.named), std::string::npos) << refusal.label << ": " << run.err;
        EXPECT_EQ(ReadState(file()), before) << refusal.label;
    }
}

TEST_F(CliEditTest, AnEditedDumpGoesBack)
{
    writeText("e.json", editedDump("DUMP:/money=4242"));
    const CliRun run = RunCli({"apply", "e.json", "--to", "a.sav", "--in-place"});
    ASSERT_EQ(run.code, 0) << run.err;
    // The dump carries the other fields too, but only the money was edited, so the rest of the
    // file must come out byte for byte as it was.
    Bytes expected = SmallSave();
    PutInt32(expected, 97, 4242);
    EXPECT_EQ(ReadAll(file()), expected);
    // The dump was of the file before: applied again, it is stale.
    EXPECT_EQ(RunCli({"apply", "e.json", "--to", "a.sav", "--in-place"}).code, 6);
}

// The file's name and the items' names are not the save's own: an edited
// dump may change them, but not what only looks like one.
TEST_F(CliEditTest, AnEditedDumpMayChangeOnlyTheNamesThatAreNotTheSaves)
{
    const std::string dump = RunCli({"dump", "a.sav"}).out;
    // Each call edits its own copy of the one dump, so the cases do not add up.
    const auto replaced = [&dump](const std::string& from, const std::string& to) {
        std::string text = dump;
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        // EXPECT_NE reports a missing text but goes on, and replace would throw on npos; the
        // unedited dump is returned instead.
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    const std::size_t items = dump.find("\"items\"");
    ASSERT_NE(items, std::string::npos);
    // The search starts at the items so that a character's name before them is not taken for an
    // item's.
    const std::size_t itemName = dump.find("\"name\": ", items);
    ASSERT_NE(itemName, std::string::npos);
    // Takes the whole member as it stands, key and value up to the comma or line end, so it works
    // whether the name is a string or null.
    const std::string itemNameText = dump.substr(itemName, dump.find_first_of(",\n", itemName) - itemName);
    struct Case {
        std::string label;
        std::string text;
        int code;
    };
    // The item's name may become another string or null, but a number is refused: the value is not
    // compared with the save, yet its type still counts. The "file" row only puts "elsewhere/" in
    // front of whatever name is there. The character's name is part of the save, so changing it
    // ends in 3.
    const std::vector<Case> cases = {
        {"item name", replaced(itemNameText, "\"name\": \"Zed\""), 0},
        {"item name null", replaced(itemNameText, "\"name\": null"), 0},
        {"file", replaced("\"file\": \"", "\"file\": \"elsewhere/"), 0},
        {"item name a number", replaced(itemNameText, "\"name\": 7"), 3},
        {"character name", replaced("\"name\": \"Arin\"", "\"name\": \"Zed\""), 3},
    };
    for (const Case& c : cases) {
        writeText("e.json", c.text);
        // With a dry run the accepted cases do not write either, so the dump's sha256 stays right
        // for each following case.
        const CliRun run = RunCli({"apply", "e.json", "--to", "a.sav", "--dry-run"});
        EXPECT_EQ(run.code, c.code) << c.label << ": " << run.err;
    }
    EXPECT_EQ(ReadAll(file()), SmallSave());
}

// An edited dump's refused values: the first in the order of the dump is
// named, the head before the items, and nothing is written.
TEST_F(CliEditTest, AnEditedDumpNamesItsFirstRefusedValue)
{
    // The ordered type writes members back in the order it read them, so the edited text keeps the
    // layout of the real dump; nlohmann::json would sort the keys.
    const nlohmann::ordered_json dump = nlohmann::ordered_json::parse(RunCli({"dump", "a.sav"}).out);
    // 2147483648, one more than Int32 holds; kept in 64 bits so that the JSON text has the number
    // itself and not a wrapped one.
    const std::int64_t beyond = std::int64_t{1} << 31;
    const struct {
        const char* label;
        // The edits in the order they are made. The last two rows make the later field's edit
        // first, so a message that followed the order of editing would name the wrong one.
        std::vector<std::pair<nlohmann::ordered_json::json_pointer, std::int64_t>> values;
        const char* named;
    } cases[] = {
        {"item id", {{"/items/0/id"_json_pointer, 500}}, "/items/0/id"},
        {"item amount", {{"/items/1/amount"_json_pointer, beyond}}, "/items/1/amount"},
        {"two items", {{"/items/1/amount"_json_pointer, beyond}, {"/items/0/id"_json_pointer, 500}}, "/items/0/id"},
        {"head and item", {{"/items/0/id"_json_pointer, 500}, {"/money"_json_pointer, beyond}}, "/money"},
    };
    for (const auto& c : cases) {
        nlohmann::ordered_json edited = dump;
        for (const auto& [pointer, value] : c.values) {
            edited[pointer] = value;
        }
        writeText("e.json", edited.dump());
        const CliRun run = RunCli({"apply", "e.json", "--to", "a.sav", "--in-place"});
        EXPECT_EQ(run.code, 3) << c.label << ": " << run.err;
        // The colon and space tie the match to a complete pointer at the head of a message, so a
        // longer pointer with the same beginning does not pass.
        EXPECT_NE(run.err.find(std::string(c.named) + ": "), std::string::npos) << c.label << ": " << run.err;
        for (const auto& [pointer, value] : c.values) {
            // The other refused values must not have messages of their own: one refusal is
            // reported, not a list.
            if (pointer.to_string() != c.named) {
                EXPECT_EQ(run.err.find(pointer.to_string() + ": "), std::string::npos) << c.label << ": " << run.err;
            }
        }
    }
    // One check after the loop is enough, because a write in any case would still be there at the
    // end.
    EXPECT_EQ(ReadAll(file()), SmallSave());
}

TEST_F(CliEditTest, APatchGoesToManySavesOrWithAllOrNothingToNone)
{
    Bytes other = SmallSave();
    // Gives b.sav other money than a.sav, so the patch's test operation holds for the first file
    // and fails for the second.
    PutInt32(other, 97, 1234);
    WriteAll(m_dir.path() / "b.sav", other);
    const std::int32_t money = GetInt32(SmallSave(), 97);
    writeText("p.json",
              R"([{"op":"test","path":"/money","value":)" + std::to_string(money) +
                  R"(},{"op":"replace","path":"/items/0/amount","value":9}])");

    const FileState a = AgeAndRead(file());
    const FileState b = AgeAndRead(m_dir.path() / "b.sav");
    // a.sav alone would take the patch, and it comes first; it must still stay as it was because
    // b.sav refuses.
    const CliRun all = RunCli({"patch", "a.sav", "b.sav", "--patch", "p.json", "--in-place", "--all-or-nothing"});
    EXPECT_EQ(all.code, 3);
    EXPECT_EQ(ReadState(file()), a);
    EXPECT_EQ(ReadState(m_dir.path() / "b.sav"), b);

    // Without --all-or-nothing the files stand for themselves: a.sav is written, b.sav is not, and
    // the run as a whole still ends in 3.
    const CliRun each = RunCli({"patch", "a.sav", "b.sav", "--patch", "p.json", "--in-place", "--json-report"});
    EXPECT_EQ(each.code, 3);
    Bytes expected = SmallSave();
    // The first item's record starts at 405 and its amount follows the four bytes of its id, at
    // 409.
    PutInt32(expected, 405 + 4, 9);
    EXPECT_EQ(ReadAll(file()), expected);
    EXPECT_EQ(ReadAll(m_dir.path() / "b.sav"), other);
    // The run ended in 3, so the 0 has to come from the entry of a.sav itself.
    EXPECT_NE(each.out.find("\"exitCode\": 0"), std::string::npos) << each.out;
    EXPECT_NE(each.out.find("\"exitCode\": 3"), std::string::npos) << each.out;
}

#ifndef _WIN32
// A file name that is not UTF-8 (any bytes but "/" make a Linux name) is
// given back whole in the JSON report, beside its readable form.
TEST_F(CliEditTest, TheJsonReportGivesANameThatIsNotUtf8Losslessly)
{
    const std::string name = "b\xff\xfe.sav";
    WriteAll(m_dir.path() / name, SmallSave());
    const CliRun run = RunCli({"check", name, "--json-report"});
    EXPECT_EQ(run.code, 0) << run.err;
    // The name's bytes in hexadecimal: 62 is "b", then ff and fe as they are, then 2e 73 61 76 for
    // ".sav".
    EXPECT_NE(run.out.find("\"fileBytes\": \"62fffe2e736176\""), std::string::npos) << run.out;
    const CliRun plain = RunCli({"check", "a.sav", "--json-report"});
    // A name that is valid UTF-8 gets no such member, so its absence tells a reader of the report
    // that the plain name is exact.
    EXPECT_EQ(plain.out.find("fileBytes"), std::string::npos) << plain.out;
}
#endif

TEST_F(CliEditTest, DiffGivesTheChangesAsReplaceOperations)
{
    WriteAll(m_dir.path() / "b.sav", SmallSave());
    // Equal saves give 0 and differing ones 1, so a script can tell them apart without reading the
    // output.
    EXPECT_EQ(RunCli({"diff", "a.sav", "b.sav"}).code, 0);
    ASSERT_EQ(RunCli({"set", "b.sav", "/characters/1/values/3=-7", "--in-place"}).code, 0);
    const CliRun diff = RunCli({"diff", "a.sav", "b.sav"});
    EXPECT_EQ(diff.code, 1);
    EXPECT_NE(diff.out.find("\"path\": \"/characters/1/values/3\""), std::string::npos) << diff.out;
    // The edit was made in b.sav, the second argument: the operations lead from the first file to
    // the second, and carry the second one's values.
    EXPECT_NE(diff.out.find("\"value\": -7"), std::string::npos) << diff.out;
    // Bytes the dump does not interpret differ only with --raw.
    Bytes trailing = SmallSave();
    // b.sav is written afresh from the small save, so the -7 is gone and the lowest bit of the
    // last byte is the only difference left.
    trailing.back() ^= 1;
    WriteAll(m_dir.path() / "b.sav", trailing);
    const CliRun raw = RunCli({"diff", "a.sav", "b.sav", "--raw"});
    EXPECT_EQ(raw.code, 1);
    EXPECT_NE(raw.out.find("/raw/trailing"), std::string::npos) << raw.out;
}

TEST_F(CliEditTest, ReadFailuresAndUsageHaveTheirCodes)
{
    // A hundred zero bytes: a file that can be opened and read, but is too short to be a save.
    WriteAll(m_dir.path() / "short.sav", Bytes(100, 0));
    // A file that is missing or is no save gives 4, a pointer that names nothing gives 3, and a
    // command line that makes no sense gives 2. One unreadable file among several decides the code
    // of the whole run. An option that other commands know is still a usage error on a command
    // that does not take it, as --in-place is for dump.
    const struct {
        std::vector<std::string> arguments;
        int code;
    } cases[] = {
        {{"check", "missing.sav"}, 4},
        {{"check", "short.sav"}, 4},
        {{"check", "a.sav", "short.sav"}, 4},
        {{"dump", "short.sav"}, 4},
        {{"set", "missing.sav", "/money=1", "--in-place"}, 4},
        {{"get", "a.sav", "/nothing"}, 3},
        {{"frobnicate"}, 2},
        {{"dump"}, 2},
        {{"dump", "a.sav", "--in-place"}, 2},
        {{"patch", "a.sav", "--in-place"}, 2},
        {{"check", "a.sav"}, 0},
        {{"--version"}, 0},
        {{"set", "--help"}, 0},
    };
    for (const auto& c : cases) {
        const CliRun run = RunCli(c.arguments);
        EXPECT_EQ(run.code, c.code) << c.arguments.front() << " " << run.err;
    }
}

// A command's own usage line leaves out no option that the program's help
// gives it.
TEST_F(CliEditTest, ACommandsUsageNamesTheOptionsOfItsLineInTheProgramsHelp)
{
    const CliRun program = RunCli({"--help"});
    ASSERT_EQ(program.code, 0);
    const auto options = [](const std::string& line) {
        std::vector<std::string> found;
        // An option runs from its two hyphens to the first character that is neither a small
        // letter nor a hyphen, so "[--in-place]" gives "--in-place". At the end of the line that
        // search finds nothing, and substr then takes all that remains.
        for (std::size_t at = line.find("--"); at != std::string::npos; at = line.find("--", at + 2)) {
            const std::size_t end = line.find_first_not_of("abcdefghijklmnopqrstuvwxyz-", at + 2);
            found.push_back(line.substr(at, end - at));
        }
        return found;
    };
    for (const std::string command :
         {"dump", "get", "set", "patch", "apply", "diff", "check", "schema", "versions", "restore"}) {
        // The line break, the indent and the space behind the name make this match only a
        // command's own line, not the word somewhere in a description.
        const std::size_t line = program.out.find("\n  " + command + " ");
        ASSERT_NE(line, std::string::npos) << command;
        // Starts one past the line break that was matched and stops before the next one.
        const std::string programLine = program.out.substr(line + 1, program.out.find('\n', line + 1) - line - 1);
        const CliRun help = RunCli({command, "--help"});
        ASSERT_EQ(help.code, 0) << command;
        const std::string usage = help.out.substr(0, help.out.find('\n'));
        const std::vector<std::string> own = options(usage);
        // Checked in one direction only: the command's own usage may name more options than the
        // program's help does.
        for (const std::string& option : options(programLine)) {
            EXPECT_NE(std::find(own.begin(), own.end(), option), own.end()) << usage << " lacks " << option;
        }
    }
}

TEST_F(CliEditTest, GetPrintsOneValueALine)
{
    // The pointers are deliberately out of the save's order: the lines must follow the arguments.
    const CliRun run = RunCli({"get", "a.sav", "/items/1/id", "/characters/0/name", "/characterCount"});
    EXPECT_EQ(run.code, 0) << run.err;
    // A text as a JSON string, so that a name holding a newline stays on its line.
    EXPECT_EQ(run.out, "200\n\"Arin\"\n2\n");
    // With --raw-output the text comes without its quotes, while numbers look the same either way.
    const CliRun plain = RunCli({"get", "a.sav", "/characters/0/name", "/money", "--raw-output"});
    EXPECT_EQ(plain.code, 0) << plain.err;
    EXPECT_EQ(plain.out, "Arin\n" + std::to_string(GetInt32(SmallSave(), 97)) + "\n");
}

} // namespace
} // namespace karben::test
