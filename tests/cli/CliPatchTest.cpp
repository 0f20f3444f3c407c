// JSON Patch as RFC 6902 has it, on a save's dump: operations in order, each
// test against the document as patched so far, member order never counted;
// the public conformance suite's test and replace cases, written here for a
// save. Then diff, whose output patches A into B and nothing else.

#include "CliRun.h"
#include "CliSaves.h"
#include "cli/StrictJson.h"
#include "support/TempGameDir.h"

#include <gtest/gtest.h>

namespace karben::test {
namespace {

namespace fs = std::filesystem;
using cli::Json;

// Each test starts with its own folder holding the small save as a.sav. The command lines give
// bare names such as "a.sav" while file() and path() give full ones, so both agree only while
// m_dir's folder is the working directory.
class CliPatchTest : public ::testing::Test {
protected:
    // m_dir is declared last but is already built here, since members are initialised before the
    // constructor's body runs; file() depends on that.
    CliPatchTest() { WriteAll(file(), SmallSave()); }
    [[nodiscard]] fs::path file() const { return m_dir.path() / "a.sav"; }
    [[nodiscard]] fs::path path(const std::string& name) const { return m_dir.path() / name; }
    void writeText(const std::string& name, const std::string& text) const
    {
        // Copies by iterators, so the text's length counts and not a terminator: the patch with a
        // zero byte in it reaches the disk whole.
        WriteAll(m_dir.path() / name, Bytes(text.begin(), text.end()));
    }

    TempGameDir m_dir;
};

// `from` must not be empty: find would then match at every position and the loop would never end.
std::string replaceAll(std::string text, const std::string& from, const std::string& to)
{
    // The search goes on after the inserted text, so a replacement that itself contains `from` is
    // not expanded again and cannot loop.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// The members of a JSON object in the opposite order, at every depth.
Json reversed(const Json& value)
{
    // Scalars come back as they are. Arrays keep their order, because order counts in an array;
    // only the objects inside them are turned round.
    if (!value.is_object()) {
        if (!value.is_array()) {
            return value;
        }
        Json array = Json::array();
        for (const Json& element : value) {
            array.push_back(reversed(element));
        }
        return array;
    }
    Json object = Json::object();
    // The members are gathered in a vector first so that they can be walked from the last to the
    // first.
    std::vector<std::pair<std::string, Json>> members;
    for (const auto& member : value.items()) {
        members.emplace_back(member.key(), member.value());
    }
    for (auto it = members.rbegin(); it != members.rend(); ++it) {
        // Assigning a new key adds it at the end, so this changes the order only as long as Json
        // keeps its members in insertion order. With a sorted object type the result would equal
        // the input text and the cases using it would prove nothing.
        object[it->first] = reversed(it->second);
    }
    return object;
}

// One run of patch on a fresh small save. With code 0 the file must hold the original bytes plus
// `written`; with any other code the message must contain `named` and the file must be left alone.
struct PatchCase {
    const char* comment;
    std::string patch; // $MONEY, $AMOUNT0, $CHAR0 (plain dump), $CHAR0R (members reversed), $CHAR0RAW, $DUMP
    bool raw = false;  // patch --raw
    int code = 0;
    // Looked for as a plain substring, so an empty one would match any message.
    const char* named = "";                                         // the message names it, for a refusal
    // By JSON Pointer, which must be one that EditableFields lists. Left empty, it means the run
    // may not touch the file at all.
    std::vector<std::pair<std::string, std::int32_t>> written = {}; // fields the file then holds
};

// The patches still hold their $ names here; the test fills them in from the save, so no case
// repeats a value that the save's builder decides.
std::vector<PatchCase> conformanceCases()
{
    // Path and value are pasted in as they stand. The value is JSON text, so a string needs its
    // own quotes: "\"$MONEY\"" becomes a JSON string where "$MONEY" becomes a number.
    const auto op = [](const char* name, const std::string& path, const std::string& value) {
        return std::string(R"({"op":")") + name + R"(","path":")" + path + R"(","value":)" + value + "}";
    };
    const auto patch = [](std::initializer_list<std::string> operations) {
        std::string text = "[";
        for (const std::string& operation : operations) {
            // A size above 1 means that something already follows the opening bracket, so the
            // comma goes before each operation but the first.
            text += (text.size() > 1 ? "," : "") + operation;
        }
        return text + "]";
    };
    // Numbers to know when changing a case: 2147483648 is one more than an Int32 holds, and
    // /items/2 is the first index past two items. In "[] []" the second array opens at column 4,
    // hence p.json:1:4. The text with the zero byte is given its length, 13, because a string made
    // from the bare literal would end at that byte and leave "[]", a valid empty patch; the error
    // is then expected at column 3, where the zero byte sits.
    return {
        {"empty patch", "[]", false, 0},
        {"replace then test the new value",
         patch({op("replace", "/money", "5"), op("test", "/money", "5")}),
         false,
         0,
         "",
         {{"/money", 5}}},
        {"replace then test the old value", patch({op("replace", "/money", "5"), op("test", "/money", "$MONEY")}),
         false, 3, "/money"},
        {"test the old value then replace",
         patch({op("test", "/money", "$MONEY"), op("replace", "/money", "5")}),
         false,
         0,
         "",
         {{"/money", 5}}},
        {"two replaces, each tested",
         patch({op("replace", "/money", "1"), op("test", "/money", "1"), op("replace", "/money", "2"),
                op("test", "/money", "2")}),
         false,
         0,
         "",
         {{"/money", 2}}},
        {"replace a member, test its object",
         patch({op("replace", "/items/0/amount", "9"), op("test", "/items/0", R"({"id":5,"amount":9,"name":null})")}),
         false,
         0,
         "",
         {{"/items/0/amount", 9}}},
        {"test an object as the plain dump has it", patch({op("test", "/characters/0", "$CHAR0")}), false, 0},
        {"test an object with its members in another order", patch({op("test", "/characters/0", "$CHAR0R")}), false, 0},
        {"a raw patch sees the raw members", patch({op("test", "/characters/0", "$CHAR0")}), true, 3, "/characters/0"},
        {"a raw patch tests the raw object", patch({op("test", "/characters/0", "$CHAR0RAW")}), true, 0},
        {"test the whole document", patch({op("test", "", "$DUMP")}), false, 0},
        {"test the whole document after a replace", patch({op("replace", "/money", "5"), op("test", "", "$DUMP")}),
         false, 3, "\"\""},
        {"test an array in another order",
         patch({op("test", "/items/0", R"({"id":5,"amount":$AMOUNT0,"name":null})"),
                op("test", "/characters/0/values/0", "$VALUE00")}),
         false, 0},
        {"arrays compare in order",
         patch({op("test", "/items",
                   R"([{"id":200,"amount":$AMOUNT1,"name":null},{"id":5,"amount":$AMOUNT0,"name":null}])")}),
         false, 3, "/items"},
        {"numbers compare by value", patch({op("test", "/money", "$MONEY.0")}), false, 0},
        {"a string is not a number", patch({op("test", "/money", "\"$MONEY\"")}), false, 3, "/money"},
        {"null is a value", patch({op("test", "/items/0/name", "null")}), false, 0},
        {"test of a missing member", patch({op("test", "/mony", "0")}), false, 3, "no such member"},
        {"test beyond an array", patch({op("test", "/items/2/id", "0")}), false, 3, "/items/2/id"},
        {"an index with a leading zero names nothing", patch({op("test", "/items/01/id", "200")}), false, 3,
         "no such member"},
        {"the index after the end names nothing", patch({op("test", "/items/-", "0")}), false, 3, "no such member"},
        {"a pointer without its slash", patch({op("test", "money", "0")}), false, 3, "must start with \"/\""},
        {"a bad escape", patch({op("test", "/mo~2ney", "0")}), false, 3, "\"~\""},
        {"an escaped name that is not there", patch({op("test", "/~1money", "0")}), false, 3, "no such member"},
        {"test with a value missing", R"([{"op":"test","path":"/money"}])", false, 3, "no value"},
        {"replace with a value missing", R"([{"op":"replace","path":"/money"}])", false, 3, "no value"},
        {"replace of a missing member", patch({op("replace", "/foo/bar", "false")}), false, 3, "no such member"},
        {"replace of the whole document", patch({op("replace", "", "{}")}), false, 3, "not a field that can be set"},
        {"replace of a read-only member", patch({op("replace", "/itemCount", "3")}), false, 3,
         "not a field that can be set"},
        {"replace of an object", patch({op("replace", "/items/0", R"({"id":5,"amount":1,"name":null})")}), false, 3,
         "not a field that can be set"},
        {"replace with an object", patch({op("replace", "/money", "{}")}), false, 3, "not a JSON integer"},
        {"replace with a boolean", patch({op("replace", "/money", "true")}), false, 3, "not a JSON integer"},
        {"replace beyond 32 bits", patch({op("replace", "/money", "2147483648")}), false, 3, "/money"},
        {"an id away from its file value and back",
         patch(
             {op("replace", "/items/1/id", "7"), op("test", "/items/1/id", "7"), op("replace", "/items/1/id", "200")}),
         false,
         0,
         "",
         {{"/items/1/id", 200}}},
        {"a later refusal undoes nothing written", patch({op("replace", "/money", "5"), op("test", "/money", "6")}),
         false, 3, "/money"},
        {"unknown op", patch({R"({"op":"frob","path":"/money","value":1})"}), false, 3, "frob"},
        {"move is refused", patch({R"({"op":"move","from":"/money","path":"/itemCount"})"}), false, 3, "move"},
        {"not an array", R"({"op":"test","path":"/money","value":0})", false, 3, "array"},
        {"an operation twice keyed", R"([{"op":"test","op":"replace","path":"/money","value":1}])", false, 3, "\"op\""},
        {"text after the patch", "[] []", false, 3, "p.json:1:4"},
        {"a zero byte and more after the patch", std::string("[]\0{{{garbage", 13), false, 3, "p.json:1:3"},
        {"whitespace after the patch", "[]\n\t \r\n", false, 0},
    };
}

// Every case goes through the same steps: restore the save, fill in the $ names, age the file, run
// patch in place, then compare exit code, message, bytes and time.
TEST_F(CliPatchTest, TestAndReplaceAsTheConformanceSuiteHasThem)
{
    const Bytes original = SmallSave();
    // Both dumps are taken once, before any case has changed a.sav, so the $ names stand for the
    // original values throughout.
    const Json plain = Json::parse(RunCli({"dump", "a.sav"}).out);
    const Json raw = Json::parse(RunCli({"dump", "a.sav", "--raw"}).out);
    std::map<std::string, std::size_t> offsets;
    // Offsets come from the test's own reading of the format, so a library that wrote a field to
    // the wrong place would be caught and not agreed with.
    for (const FieldPlace& field : EditableFields(SmallShape())) {
        offsets[field.pointer] = field.offset;
    }
    for (const PatchCase& c : conformanceCases()) {
        // An earlier case may have changed the file, so each starts from the original bytes.
        WriteAll(file(), original);
        std::string text = c.patch;
        // Longest names first: $CHAR0R before $CHAR0.
        text = replaceAll(text, "$CHAR0RAW", raw["characters"][0].dump());
        // $CHAR0R is also the start of $CHAR0RAW, so the raw name has to be gone by now; otherwise
        // it would turn into the reversed object followed by a stray "AW".
        text = replaceAll(text, "$CHAR0R", reversed(plain["characters"][0]).dump());
        text = replaceAll(text, "$CHAR0", plain["characters"][0].dump());
        // The whole document goes in reversed at every depth, so the case that expects a match
        // also proves that member order does not count in nested objects.
        text = replaceAll(text, "$DUMP", reversed(plain).dump());
        // Read from the file's bytes and not from the dump. As the swap is textual, "$MONEY.0"
        // becomes the same number with a fraction of zero, and the quoted form becomes a string.
        text = replaceAll(text, "$MONEY", std::to_string(GetInt32(original, 97)));
        text = replaceAll(text, "$AMOUNT0", plain["items"][0]["amount"].dump());
        text = replaceAll(text, "$AMOUNT1", plain["items"][1]["amount"].dump());
        text = replaceAll(text, "$VALUE00", plain["characters"][0]["values"][0].dump());
        writeText("p.json", text);
        // Has to come after the save is written and before the run, or the time compared below
        // would not be the aged one.
        const FileState before = AgeAndRead(file());
        std::vector<std::string> arguments = {"patch", "a.sav", "--patch", "p.json", "--in-place"};
        if (c.raw) {
            arguments.push_back("--raw");
        }
        const CliRun run = RunCli(arguments);
        EXPECT_EQ(run.code, c.code) << c.comment << ": " << run.err;
        // A refusal must leave bytes and time untouched even when an earlier operation in the
        // patch was fine: replacing /money with 5 and then testing for 6 may not leave the 5
        // behind.
        if (c.code != 0) {
            EXPECT_NE(run.err.find(c.named), std::string::npos) << c.comment << ": " << run.err;
            EXPECT_EQ(ReadState(file()), before) << c.comment;
            continue;
        }
        // Only the listed fields are changed in the expected bytes, so a stray change anywhere
        // else in the file fails the comparison.
        Bytes expected = original;
        for (const auto& [pointer, value] : c.written) {
            // at() throws for a pointer that is not an editable field, so a misspelt one fails the
            // test and is not passed over.
            PutInt32(expected, offsets.at(pointer), value);
        }
        EXPECT_EQ(ReadAll(file()), expected) << c.comment;
        // Equal bytes are not enough here; the time must be the old one too. This covers the item
        // id that goes from 200 to 7 and back: its field is listed, but the file already holds
        // 200, so no rewrite may happen.
        if (c.written.empty() || expected == original) {
            EXPECT_EQ(ReadState(file()), before) << c.comment << ": nothing to change, nothing written";
        }
    }
}

// Makes B from A with two changed fields, then feeds diff's own output to patch, first on a third
// file and then on A.
TEST_F(CliPatchTest, ADiffPatchesAIntoBAndNothingElse)
{
    Bytes b = SmallSave();
    PutInt32(b, 97, 31337);
    // The items start at 405 with the id first, so 4 bytes on is the first item's amount.
    PutInt32(b, 405 + 4, 12);
    WriteAll(path("b.sav"), b);
    const CliRun diff = RunCli({"diff", "a.sav", "b.sav"});
    // Exit code 1 means the saves differ and is not a failure. The check is an ASSERT because the
    // steps below parse and apply this output.
    ASSERT_EQ(diff.code, 1) << diff.err;
    const Json operations = Json::parse(diff.out);
    // At least the guard on the hash and one replace for each of the two fields changed.
    ASSERT_GE(operations.size(), 3u);
    // The guard must come first: operations run in order, so after a replace the document would no
    // longer be the one whose hash was taken.
    EXPECT_EQ(operations[0]["op"], "test");
    EXPECT_EQ(operations[0]["path"], "/sha256");
    writeText("d.json", diff.out);

    // Any other file, here C with the same shape, is refused by the first test.
    Bytes c = SmallSave();
    // C could take every replace in the diff, as its fields are in the same places; its hash alone
    // tells it from A.
    PutInt32(c, 97, 1);
    WriteAll(path("c.sav"), c);
    const FileState cBefore = AgeAndRead(path("c.sav"));
    const CliRun other = RunCli({"patch", "c.sav", "--patch", "d.json", "--in-place"});
    EXPECT_EQ(other.code, 3);
    EXPECT_NE(other.err.find("/sha256"), std::string::npos) << other.err;
    EXPECT_EQ(ReadState(path("c.sav")), cBefore);

    const CliRun patched = RunCli({"patch", "a.sav", "--patch", "d.json", "--in-place"});
    ASSERT_EQ(patched.code, 0) << patched.err;
    // Compares all the bytes, so a difference that the dump would hide is caught as well.
    EXPECT_EQ(ReadAll(file()), b);
    EXPECT_EQ(RunCli({"diff", "a.sav", "b.sav"}).code, 0);
}

// A patch can set fields but cannot add or remove entries, so no diff between different shapes
// could turn one save into the other.
TEST_F(CliPatchTest, SavesOfOtherShapesAreSaidToBeAndTheirDiffIsRefused)
{
    // The small save has two items and two characters, one of them with two extra entries; each
    // shape here departs from that in a single count.
    const SaveShape shapes[] = {{3, 2, {2, 0}}, {2, 1, {2}}, {2, 2, {1, 0}}};
    for (const SaveShape& shape : shapes) {
        WriteAll(path("b.sav"), BuildSave(shape, 7));
        const CliRun diff = RunCli({"diff", "a.sav", "b.sav", "--raw"});
        EXPECT_EQ(diff.code, 1) << diff.err;
        EXPECT_NE(diff.err.find("other shapes"), std::string::npos) << diff.err;
        // What diff printed is given to patch all the same: someone who misses the message on
        // standard error must still not end up with a half-converted save.
        writeText("d.json", diff.out);
        const FileState before = AgeAndRead(file());
        const CliRun patched = RunCli({"patch", "a.sav", "--patch", "d.json", "--in-place", "--raw"});
        EXPECT_EQ(patched.code, 3) << diff.out;
        EXPECT_EQ(ReadState(file()), before);
    }
}

TEST_F(CliPatchTest, BytesTheDumpDoesNotShowMakeADifference)
{
    Bytes b = SmallSave();
    // The last byte lies after the layout, in the part that the plain dump leaves out. Flipping a
    // bit changes the byte whatever its value was.
    b.back() ^= 1;
    WriteAll(path("b.sav"), b);
    const CliRun diff = RunCli({"diff", "a.sav", "b.sav"});
    EXPECT_EQ(diff.code, 1);
    // The message has to point to the option that does show such bytes.
    EXPECT_NE(diff.err.find("--raw"), std::string::npos) << diff.err;
}

TEST_F(CliPatchTest, AFieldGivenTwiceIsRefused)
{
    const FileState before = AgeAndRead(file());
    // The two values for /money are kept apart by another field, so comparing neighbours would not
    // find the repeat. Exit code 2 is for the command line itself, unlike 3 for an edit that is
    // refused.
    const CliRun run = RunCli({"set", "a.sav", "/money=5", "/items/0/amount=1", "/money=6", "--in-place"});
    EXPECT_EQ(run.code, 2);
    EXPECT_NE(run.err.find("/money"), std::string::npos) << run.err;
    EXPECT_EQ(ReadState(file()), before);
}

TEST_F(CliPatchTest, TheMessagesSayWhatIsWrongWithAPointer)
{
    // The third argument of each case is the pointer or assignment at fault, and it labels a
    // failure below.
    const struct {
        std::vector<std::string> arguments;
        int code;
        const char* said;
    } cases[] = {
        {{"get", "a.sav", "money"}, 3, "must start with \"/\""},
        {{"get", "a.sav", "/mony"}, 3, "no such member"},
        {{"get", "a.sav", "/a~"}, 3, "\"~\""},
        {{"set", "a.sav", "money=1", "--dry-run"}, 3, "not an editable field"},
        {{"set", "a.sav", "/items/9/id=1", "--dry-run"}, 3, "index out of range (2 items)"},
    };
    // get and set word a missing slash differently: get explains the pointer's syntax, while set
    // says that the name is not an editable field.
    for (const auto& c : cases) {
        const CliRun run = RunCli(c.arguments);
        EXPECT_EQ(run.code, c.code) << c.arguments[2] << ": " << run.err;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << c.arguments[2] << ": " << run.err;
    }
}

TEST_F(CliPatchTest, ASaveThatCannotBeReadIsSaidInBothLanguages)
{
    // 100 bytes end well before the items at 405, so this file can be opened and read but is no
    // save.
    WriteAll(path("short.sav"), Bytes(100, 0));
    // A folder exists and has a save's name, yet needs its own message, apart from the one for a
    // missing file.
    fs::create_directory(path("folder.sav"));
    const struct {
        const char* file;
        const char* english;
    } cases[] = {
        {"missing.sav", "missing.sav: cannot be read"},
        {"short.sav", "short.sav: not a save file"},
        {"folder.sav", "folder.sav: cannot be read: it is a folder"},
    };
    for (const auto& c : cases) {
        // Reading fails in the same way for a command that only prints, one that checks and one
        // that would write. The first list names its type because the loop cannot deduce one from
        // bare braces.
        for (const std::vector<std::string>& arguments :
             {std::vector<std::string>{"dump", c.file}, {"check", c.file}, {"set", c.file, "/money=1", "--in-place"}}) {
            const CliRun run = RunCli(arguments);
            EXPECT_EQ(run.code, 4) << c.file << run.err;
            EXPECT_NE(run.err.find(c.english), std::string::npos) << run.err;
        }
    }
}

} // namespace
} // namespace karben::test
