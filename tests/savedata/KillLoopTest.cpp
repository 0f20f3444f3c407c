// A save killed at random moments, hundreds of times: after the next load
// the file must hold exactly the old bytes or exactly the new ones. Every
// item amount changes, so a kill anywhere in the write would show.

#include "savedata/SaveFile.h"

#include "fileio/FileWrite.h"
#include "savedata/SaveFormat.h"

#include "support/SaveBytes.h"
#include "support/StateFolder.h"
#include "support/TempGameDir.h"

#include <gtest/gtest.h>

#ifdef __linux__

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <random>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace karben {
namespace {

using test::Bytes;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Into a buffer kept from call to call: 64 MB at a time.
const Bytes& ReadAll(const char* file)
{
    static Bytes bytes;
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    bytes.resize(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

void WriteAll(const char* file, const Bytes& bytes)
{
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Saves `from` -> `to` in a child, killed after `delay` unless it is
// none; the child's exit code, or -1 when it was killed.
int SaveInChild(const SaveGame& to, const SaveGame& from, std::optional<std::chrono::microseconds> delay)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        ::_exit(WriteSaveStep("Save.001", to, from).status.ok ? 0 : 1);
    }
    if (delay) {
        ::usleep(static_cast<useconds_t>(delay->count()));
        ::kill(pid, SIGKILL);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::chrono::microseconds TimeOneSave(const SaveGame& to, const SaveGame& from)
{
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SaveInChild(to, from, std::nullopt), 0);
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
}

struct KillCase {
    const char* name;
    std::int32_t items;
    int kills;          // plain build
    int sanitizedKills; // under the sanitizers
    // After each kill "the game" rewrites the whole save in place, at the
    // same size: the next load must leave the game's bytes as they are.
    bool gameRewrites = false;
};

class KillLoopTest : public ::testing::TestWithParam<KillCase> {};

TEST_P(KillLoopTest, LeavesTheOldOrTheNewBytes)
{
    const KillCase& kase = GetParam();
    int kills = kSanitized ? kase.sanitizedKills : kase.kills;
    if (const char* wanted = std::getenv("KARBEN_KILLS")) {
        kills = std::atoi(wanted);
    }
    test::TempGameDir dir;
    const test::StateFolder state(dir.path() / "state");
    const Bytes oldBytes = test::BuildSave({kase.items, 1, {3}}, 21);
    ParseResult parsed = ParseSaveGame(oldBytes, "Save.001");
    ASSERT_TRUE(parsed.status.ok) << parsed.status.message;
    const SaveGame oldGame = std::move(parsed.game);
    SaveGame newGame = oldGame;
    for (ItemEntry& item : newGame.Items) {
        item.Amount ^= 0x5a5a;
    }
    const Bytes newBytes = SerializeSaveGame(newGame);
    SaveGame gameGame = oldGame;
    gameGame.Header.Money ^= 0x1234;
    const Bytes gameBytes = SerializeSaveGame(gameGame);

    WriteAll("Save.001", oldBytes);
    const std::chrono::microseconds saveTime = TimeOneSave(newGame, oldGame);
    ASSERT_EQ(ReadAll("Save.001"), newBytes);

    // Kills spread over the whole save and a little after it.
    std::mt19937 random(20261224);
    std::uniform_int_distribution<long> delay(0, saveTime.count() * 5 / 4);
    int holdsOld = 0;
    int holdsNew = 0;
    int mixed = 0;
    int asTheGameWrote = 0;
    bool isNew = true;
    for (int k = 0; k < kills; ++k) {
        (void)SaveInChild(isNew ? oldGame : newGame, isNew ? newGame : oldGame,
                          std::chrono::microseconds(delay(random)));
        if (kase.gameRewrites) {
            WriteAll("Save.001", gameBytes);
        }
        // What the read step does first at the next start: put back what a
        // killed save left.
        std::string notice;
        EXPECT_TRUE(RecoverBeforeLoad("Save.001", notice).ok);
        const Bytes& now = ReadAll("Save.001");
        if (kase.gameRewrites) {
            if (now == gameBytes) {
                ++asTheGameWrote;
            } else {
                ++mixed;
            }
            WriteAll("Save.001", oldBytes);
            isNew = false;
        } else if (now == oldBytes) {
            ++holdsOld;
            isNew = false;
        } else if (now == newBytes) {
            ++holdsNew;
            isNew = true;
        } else {
            ++mixed;
            WriteAll("Save.001", oldBytes);
            isNew = false;
        }
    }
    std::cout << kase.name << ": " << kills << " kills (a save takes " << saveTime.count() / 1000
              << " ms): " << holdsOld << " old, " << holdsNew << " new, " << asTheGameWrote << " as the game wrote, "
              << mixed << " mixed\n";
    RecordProperty("old", holdsOld);
    RecordProperty("new", holdsNew);
    RecordProperty("mixed", mixed);
    EXPECT_EQ(mixed, 0);
}

INSTANTIATE_TEST_SUITE_P(Saves, KillLoopTest,
                         ::testing::Values(KillCase{"OneMegabyte", 131'000, 300, 150},
                                           KillCase{"OneMegabyteTheGameRewritesAfter", 131'000, 60, 30, true},
                                           KillCase{"SixtyFourMegabytes", 8'388'000, 100, 40}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace karben

#endif
