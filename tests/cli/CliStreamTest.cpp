// The dump written as it is made gives the same text as the whole document
// printed; "-" reads a save, a patch or an edited dump from standard input
// and "-o -" writes the edited save to standard output; the schema says what
// JSON Schema cannot.

#include "CliRun.h"
#include "CliSaves.h"
#include "cli/Dump.h"
#include "support/TempGameDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

namespace karben::test {
namespace {

namespace fs = std::filesystem;
using cli::Json;

// As in the patch tests, a.sav is opened by its bare name, so m_dir's folder must be the working
// directory.
class CliStreamTest : public ::testing::Test {
protected:
    CliStreamTest() { WriteAll(file(), SmallSave()); }
    [[nodiscard]] fs::path file() const { return m_dir.path() / "a.sav"; }

    TempGameDir m_dir;
};

std::string text(const Bytes& bytes)
{
    return {bytes.begin(), bytes.end()};
}

// WriteDump prints piece by piece and DumpSave builds the whole document, so two separate paths
// must agree to the byte in all four mixes of raw and compact.
TEST_F(CliStreamTest, TheWrittenDumpIsTheDocumentPrinted)
{
    // A name with a newline, a quote and an escape byte: each must be escaped alike.
    Bytes bytes = SmallSave();
    // The length, 7, is given so that the closing zero byte is written too: B, newline, quote,
    // escape, backslash, o, zero. Without it, bytes of the old name could follow the new one.
    PutBytes(bytes, OffsetsOf(SmallShape()).characters[1].name, std::string("B\n\"\x1b\\o\0", 7));
    WriteAll(file(), bytes);
    cli::LoadedSave save;
    ASSERT_TRUE(cli::LoadSave("a.sav", save).ok);
    for (const bool raw : {false, true}) {
        for (const bool compact : {false, true}) {
            const cli::DumpSource source{save, save.game, {raw, nullptr}};
            std::ostringstream written;
            cli::WriteDump(written, source, compact);
            // An indent of -1 makes the JSON library print on one line, and 2 spreads it out. The
            // closing newline is WriteDump's own, so it is added here.
            EXPECT_EQ(written.str(), cli::DumpSave(source).dump(compact ? -1 : 2) + "\n")
                << "raw " << raw << " compact " << compact;
        }
    }
    const CliRun compact = RunCli({"dump", "a.sav", "--compact"});
    // The first newline is also the last character, so there is no other.
    EXPECT_EQ(compact.out.find('\n'), compact.out.size() - 1);
    // get reads the model alone unless a member needs the file's bytes: each as the dump has it.
    const Json whole = Json::parse(RunCli({"dump", "a.sav", "--raw"}).out);
    // The raw dump is the reference because /raw/trailing and a character's raw name are only
    // there; the list mixes these with members of the file as a whole and of the game.
    for (const char* pointer :
         {"/size", "/layoutSize", "/sha256", "/raw/trailing", "/money", "/characters/0/raw/name"}) {
        EXPECT_EQ(RunCli({"get", "a.sav", pointer}).out, whole[Json::json_pointer(pointer)].dump() + "\n") << pointer;
    }
    const CliRun name = RunCli({"get", "a.sav", "/characters/1/name"});
    EXPECT_EQ(name.out, "\"B\\n\\\"\\u001b\\\\o\"\n");
}

// The steps build on each other: the patch from standard input sets money to 8 in a.sav, and the
// edited dump then takes it from 8 to 9.
TEST_F(CliStreamTest, StandardInputIsASaveAPatchOrADump)
{
    const std::string save = text(SmallSave());
    const std::int32_t money = GetInt32(SmallSave(), 97);
    const CliRun dump = RunCliWithInput({"dump", "-"}, save);
    ASSERT_EQ(dump.code, 0) << dump.err;
    EXPECT_EQ(Json::parse(dump.out)["money"], money);
    EXPECT_EQ(RunCliWithInput({"get", "-", "/money"}, save).out, std::to_string(money) + "\n");
    EXPECT_EQ(RunCliWithInput({"check", "-"}, save).code, 0);
    EXPECT_EQ(RunCliWithInput({"diff", "a.sav", "-"}, save).code, 0);
    EXPECT_EQ(RunCliWithInput({"schema", "-"}, save).code, 0);
    // Five bytes are no save, and the exit code is 4, the same as for an unreadable file.
    EXPECT_EQ(RunCliWithInput({"dump", "-"}, "short").code, 4);

    const CliRun patched = RunCliWithInput({"patch", "a.sav", "--patch", "-", "--in-place"},
                                           R"([{"op":"replace","path":"/money","value":8}])");
    ASSERT_EQ(patched.code, 0) << patched.err;
    EXPECT_EQ(GetInt32(ReadAll(file()), 97), 8);

    std::string edited = RunCli({"dump", "a.sav"}).out;
    // Depends on the 8 written just above. The 10 is the length of "money": 8 with its quotes,
    // colon and space; if that text were missing, replace would throw.
    edited.replace(edited.find("\"money\": 8"), 10, "\"money\": 9");
    const CliRun applied = RunCliWithInput({"apply", "-", "--to", "a.sav", "--in-place"}, edited);
    ASSERT_EQ(applied.code, 0) << applied.err;
    EXPECT_EQ(GetInt32(ReadAll(file()), 97), 9);

    // Standard input is read once.
    EXPECT_EQ(RunCliWithInput({"diff", "-", "-"}, save).code, 2);
    // The save and the patch cannot both come from the one stream, so this is a mistake in the
    // command line, with exit code 2, before any edit is looked at.
    EXPECT_EQ(RunCliWithInput({"patch", "-", "--patch", "-", "--dry-run"}, save).code, 2);
}

TEST_F(CliStreamTest, DashOWritesTheEditedSaveToStandardOutput)
{
    const FileState before = AgeAndRead(file());
    const CliRun run = RunCli({"set", "a.sav", "/money=77", "-o", "-"});
    ASSERT_EQ(run.code, 0) << run.err;
    Bytes expected = SmallSave();
    PutInt32(expected, 97, 77);
    // Equality over the whole output also shows that no message was mixed into the save; the
    // report of the change is looked for on standard error.
    EXPECT_EQ(run.out, text(expected));
    EXPECT_NE(run.err.find("/money"), std::string::npos) << run.err;
    EXPECT_EQ(ReadState(file()), before);
    // "-" must not be taken for a file name.
    EXPECT_FALSE(fs::exists(m_dir.path() / "-"));
    // From standard input to standard output.
    const CliRun piped = RunCliWithInput({"set", "-", "/money=78", "-o", "-"}, text(SmallSave()));
    ASSERT_EQ(piped.code, 0) << piped.err;
    // expected already holds 77 in this field and is written over, since the piped run starts from
    // the unedited save.
    PutInt32(expected, 97, 78);
    EXPECT_EQ(piped.out, text(expected));
    // A refused edit writes nothing at all.
    const CliRun refused = RunCli({"set", "a.sav", "/money=1.5", "-o", "-"});
    EXPECT_EQ(refused.code, 3);
    EXPECT_TRUE(refused.out.empty());
}

// Applies dumps edited by hand: the array of items may not change its length or its kinds of
// value, whereas the order of members is free.
TEST_F(CliStreamTest, AnEditedDumpKeepsItsItemsLengthAndOrderOfMembersFree)
{
    const Json dump = Json::parse(RunCli({"dump", "a.sav"}).out);
    const struct {
        const char* label;
        std::function<void(Json&)> edit;
        int code;
        const char* named;
    } cases[] = {
        {"an item more", [](Json& d) { d["items"].push_back(d["items"][0]); }, 3, "/items"},
        {"an item less", [](Json& d) { d["items"].erase(1); }, 3, "/items"},
        {"items not an array", [](Json& d) { d["items"] = 5; }, 3, "/items"},
        {"an item not an object", [](Json& d) { d["items"][1] = 5; }, 3, "/items/1"},
        {"an item's member unknown", [](Json& d) { d["items"][1]["x"] = 1; }, 3, "/items/1/x"},
        {"members in another order, one amount changed",
         [](Json& d) {
             // Builds the second item anew with its members turned round and a new amount; the id
             // is copied so that the amount is the one difference.
             d["items"][1] = Json{{"name", nullptr}, {"amount", 77}, {"id", d["items"][1]["id"]}};
             Json reordered;
             // items moves to the front and is skipped in the loop, so every other member follows
             // in its old order and none is lost.
             reordered["items"] = d["items"];
             for (const auto& member : d.items()) {
                 if (member.key() != "items") {
                     reordered[member.key()] = member.value();
                 }
             }
             d = reordered;
         },
         0, "/items/1/amount"},
    };
    for (const auto& c : cases) {
        WriteAll(file(), SmallSave());
        // Each case edits its own copy, so one edit does not carry over into the next.
        Json edited = dump;
        c.edit(edited);
        // An indent of 1 is not how dump prints, so the layout of the text is shown not to matter
        // either.
        const std::string text = edited.dump(1);
        const FileState before = AgeAndRead(file());
        const CliRun run = RunCliWithInput({"apply", "-", "--to", "a.sav", "--in-place"}, text);
        EXPECT_EQ(run.code, c.code) << c.label << ": " << run.err;
        // A run that succeeds in place reports the changed field on standard output; a refusal
        // names the offending place on standard error.
        EXPECT_NE((c.code == 0 ? run.out : run.err).find(c.named), std::string::npos) << c.label << run.err;
        if (c.code != 0) {
            EXPECT_EQ(ReadState(file()), before) << c.label;
        } else {
            // 405 is the first item, 8 bytes on is the second, and 4 more is its amount: offset
            // 417.
            EXPECT_EQ(GetInt32(ReadAll(file()), 405 + 8 + 4), 77) << c.label;
        }
    }
}

// Rules that a type or a range cannot express have to be in the descriptions, so the test looks
// for a telling piece of each and leaves the wording free.
TEST_F(CliStreamTest, TheSchemaSaysWhatJsonSchemaCannot)
{
    const Json schema = Json::parse(RunCli({"schema"}).out);
    const Json& properties = schema["properties"];
    EXPECT_NE(properties["money"]["description"].get<std::string>().find("1e3"), std::string::npos);
    const Json& item = properties["items"]["items"]["properties"];
    EXPECT_NE(item["id"]["description"].get<std::string>().find("135"), std::string::npos);
    const Json& raw = properties["characters"]["items"]["properties"]["raw"]["properties"];
    // JSON Schema counts these lengths in characters of the string in the dump, not in bytes of
    // the save.
    EXPECT_EQ(raw["block1"]["maxLength"], 200);
    EXPECT_EQ(raw["name"]["minLength"], 80);
    EXPECT_EQ(raw["hiddenValues"]["maxLength"], 24);
    EXPECT_EQ(raw["extras"]["items"]["maxLength"], 16);
    EXPECT_EQ(properties["raw"]["properties"]["tail"]["maxLength"], 600);
}

} // namespace
} // namespace karben::test
