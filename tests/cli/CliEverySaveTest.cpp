// For every demo save and every save of the fuzz corpus: check passes,
// every field set to its own value leaves the file as it was, and a --raw
// dump holds every byte.

#include "CliRun.h"
#include "cli/StrictJson.h"
#include "support/TempGameDir.h"
#ifdef KARBEN_HAVE_DEMO
#include "tools/DemoGame.h"
#endif

#include <gtest/gtest.h>

namespace karben::test {
namespace {

namespace fs = std::filesystem;
using cli::Json;

// Reads two hex digits a byte, so "0a1f" gives 0x0A and 0x1F. A lone digit at the end is dropped,
// and an empty string gives no bytes.
Bytes fromHex(const std::string& hex)
{
    Bytes bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

void append(Bytes& to, const Bytes& bytes)
{
    to.insert(to.end(), bytes.begin(), bytes.end());
}

// Takes 64 bits because callers read JSON numbers as int64; the cast keeps the low 32, the width
// the file stores.
void appendInt32(Bytes& to, std::int64_t value)
{
    Bytes four(4);
    PutInt32(four, 0, static_cast<std::int32_t>(value));
    append(to, four);
}

// The file put together again from a --raw dump alone, in the order of the
// file format.
Bytes rebuilt(const Json& dump)
{
    Bytes bytes = fromHex(dump["raw"]["lead"].get<std::string>());
    appendInt32(bytes, dump["money"].get<std::int64_t>());
    append(bytes, fromHex(dump["raw"]["tail"].get<std::string>()));
    // The count comes from its own member, not from the length of "items". A dump whose two
    // disagree then rebuilds to different bytes and fails the comparison in checkEverything.
    appendInt32(bytes, dump["itemCount"].get<std::int64_t>());
    for (const Json& item : dump["items"]) {
        appendInt32(bytes, item["id"].get<std::int64_t>());
        appendInt32(bytes, item["amount"].get<std::int64_t>());
    }
    appendInt32(bytes, dump["characterCount"].get<std::int64_t>());
    for (const Json& character : dump["characters"]) {
        const Json& raw = character["raw"];
        // This list fixes the file order: the name lies between block2 and block3, and the visible
        // values come before the hidden ones.
        for (const char* block : {"block1", "block2", "name", "block3"}) {
            append(bytes, fromHex(raw[block].get<std::string>()));
        }
        for (const Json& value : character["values"]) {
            appendInt32(bytes, value.get<std::int64_t>());
        }
        append(bytes, fromHex(raw["hiddenValues"].get<std::string>()));
        appendInt32(bytes, character["extraCount"].get<std::int64_t>());
        for (const Json& extra : raw["extras"]) {
            append(bytes, fromHex(extra.get<std::string>()));
        }
    }
    append(bytes, fromHex(dump["raw"]["trailing"].get<std::string>()));
    return bytes;
}

// Takes each entry of the folder without a filter, so anything put there is tested as a save. The
// order is whatever the directory iterator gives.
std::vector<fs::path> corpusSaves()
{
    std::vector<fs::path> saves;
    for (const auto& entry : fs::directory_iterator(KARBEN_SAVE_CORPUS)) {
        saves.push_back(entry.path());
    }
    return saves;
}

// Writes to the save in place, so callers pass a copy or a generated file. The ASSERT lines leave
// only this function: a save that fails there ends its own check, and the caller's loop goes on to
// the next.
void checkEverything(const fs::path& save, const std::string& label)
{
    // Read before any command runs, since both the rebuilt dump and the file after the set are
    // compared with it.
    const Bytes original = ReadAll(save);
    const CliRun check = RunCli({"check", save.string()});
    EXPECT_EQ(check.code, 0) << label << ": " << check.err;

    const CliRun dump = RunCli({"dump", save.string(), "--raw"});
    ASSERT_EQ(dump.code, 0) << label << ": " << dump.err;
    const cli::JsonRead parsed = cli::ParseStrictJson(dump.out, label);
    ASSERT_TRUE(parsed.status.ok) << parsed.status.message;
    EXPECT_EQ(rebuilt(parsed.value), original) << label;
    EXPECT_EQ(parsed.value["size"], original.size()) << label;

    // Every editable field set to the value it has.
    std::vector<std::string> arguments = {"set", save.string()};
    const Json& game = parsed.value;
    arguments.push_back("/money=" + std::to_string(game["money"].get<std::int64_t>()));
    for (std::size_t i = 0; i < game["items"].size(); ++i) {
        // An item with id 5 at row 0 gives "/items/0/id=5".
        for (const char* member : {"id", "amount"}) {
            arguments.push_back("/items/" + std::to_string(i) + "/" + member + "=" +
                                std::to_string(game["items"][i][member].get<std::int64_t>()));
        }
    }
    for (std::size_t c = 0; c < game["characters"].size(); ++c) {
        for (std::size_t v = 0; v < 10; ++v) {
            arguments.push_back("/characters/" + std::to_string(c) + "/values/" + std::to_string(v) + "=" +
                                std::to_string(game["characters"][c]["values"][v].get<std::int64_t>()));
        }
    }
    arguments.push_back("--in-place");
    const CliRun set = RunCli(arguments);
    EXPECT_EQ(set.code, 0) << label << ": " << set.err;
    EXPECT_EQ(ReadAll(save), original) << label;
}

TEST(CliEverySave, CorpusSavesReadWriteBackAndDumpWhole)
{
    TempGameDir dir;
    const std::vector<fs::path> saves = corpusSaves();
    // Without this an empty folder would pass, as the loop would run no checks.
    ASSERT_FALSE(saves.empty());
    for (const fs::path& corpus : saves) {
        const fs::path copy = dir.path() / corpus.filename();
        // The set in checkEverything rewrites its file, so it works on a copy and the corpus stays
        // as it was.
        WriteAll(copy, ReadAll(corpus));
        checkEverything(copy, corpus.filename().string());
    }
}

#ifdef KARBEN_HAVE_DEMO
TEST(CliEverySave, DemoSavesReadWriteBackAndDumpWhole)
{
    TempGameDir dir;
    ASSERT_TRUE(demo::WriteDemoGame(dir.path()).ok);
    int saves = 0;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        // rfind from position 0 matches only at the start, so this picks names beginning with
        // "Save." and skips other files.
        if (entry.path().filename().string().rfind("Save.", 0) == 0) {
            checkEverything(entry.path(), entry.path().filename().string());
            ++saves;
        }
    }
    EXPECT_GT(saves, 0);
    // Names come from the table beside the saves, in Korean.
    const CliRun names = RunCli({"get", "Save.001", "/items/0/name", "/characters/0/name"});
    EXPECT_EQ(names.code, 0) << names.err;
    EXPECT_NE(names.out.find("아린"), std::string::npos) << names.out;
}
#endif

} // namespace
} // namespace karben::test
