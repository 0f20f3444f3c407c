// Saves and restores killed at random moments: after the next load the save
// holds exactly one of its two contents, and the versions folder holds whole
// versions only, each of one of them.

#include "savedata/SaveFile.h"
#include "savedata/SaveVersions.h"

#include "fileio/FileWrite.h"
#include "fileio/Versions.h"
#include "savedata/SaveFormat.h"

#include "support/DataFolder.h"
#include "support/SaveBytes.h"
#include "support/StateFolder.h"
#include "support/TempGameDir.h"

#include <gtest/gtest.h>

#ifdef __linux__

#include <chrono>
#include <csignal>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace karben {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

// Opened at the end so that tellg gives the size, then rewound for one read. The file must exist.
Bytes ReadAll(const char* file)
{
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    Bytes bytes(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// Runs `step` in a child, killed after `delay` unless it is none; the time it
// took.
template <class Step>
std::chrono::microseconds InChild(Step step, std::optional<std::chrono::microseconds> delay)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    // The child leaves with _exit, so the rest of the test never runs a second time in it.
    if (pid == 0) {
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        ::_exit(step() ? 0 : 1);
    }
    // A child that has already finished stays a zombie until waitpid below, so its pid cannot have
    // passed to another process and a late kill does nothing.
    if (delay) {
        ::usleep(static_cast<useconds_t>(delay->count()));
        ::kill(pid, SIGKILL);
    }
    // The status is only collected, not judged: callers look at the files the child left behind.
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
}

TEST(VersionKillLoopTest, LeavesOneContentAndWholeVersionsOnly)
{
    test::TempGameDir dir;
    const test::StateFolder state(dir.path() / "state");
    // Set in the environment before the first fork, so the children write versions where the
    // parent lists them.
    const test::DataFolder data(dir.path() / "data");
    // About a megabyte, every item amount different between the two.
    const Bytes oldBytes = test::BuildSave({131'000, 1, {3}}, 22);
    ParseResult parsed = ParseSaveGame(oldBytes, "Save.001");
    ASSERT_TRUE(parsed.status.ok) << parsed.status.message;
    const SaveGame oldGame = std::move(parsed.game);
    SaveGame newGame = oldGame;
    // XOR with a non-zero constant changes every amount, 0 included.
    for (ItemEntry& item : newGame.Items) {
        item.Amount ^= 0x5a5a;
    }
    const Bytes newBytes = SerializeSaveGame(newGame);
    std::ofstream("Save.001", std::ios::binary)
        .write(reinterpret_cast<const char*>(oldBytes.data()), static_cast<std::streamsize>(oldBytes.size()));

    // Makes a step that switches the save to its other content: the game the file holds goes
    // first, the one to write second. The inner lambda copies holdsNew because the parameter is
    // gone once the outer one returns.
    const auto save = [&](bool holdsNew) {
        return [&, holdsNew] {
            return WriteSaveStep("Save.001", holdsNew ? oldGame : newGame, holdsNew ? newGame : oldGame).status.ok;
        };
    };
    // 0 stands for no version at all.
    const auto newest = [] {
        Status status;
        const std::vector<VersionRecord> versions = VersionsOfSave("Save.001", status);
        return versions.empty() ? std::uint64_t{0} : versions.front().number;
    };
    const auto restore = [](std::uint64_t number) {
        return [number] { return RestoreVersionStep("Save.001", number).status.ok; };
    };
    // One unkilled save and one unkilled restore give the time scale for the kills, and the
    // asserts show that both steps work, leaving the old content in place.
    const std::chrono::microseconds saveTime = InChild(save(false), std::nullopt);
    ASSERT_EQ(ReadAll("Save.001"), newBytes);
    const std::chrono::microseconds restoreTime = InChild(restore(newest()), std::nullopt);
    ASSERT_EQ(ReadAll("Save.001"), oldBytes);

    std::mt19937 random(20270104);
    int mixed = 0;
    int damaged = 0;
    constexpr int kKills = 60;
    for (int k = 0; k < kKills; ++k) {
        // A killed step may or may not have taken effect, so what the save holds is read afresh
        // each round.
        const bool holdsNew = ReadAll("Save.001") == newBytes;
        const bool restoring = k % 2 == 1 && newest() != 0;
        const auto took = restoring ? restoreTime : saveTime;
        // Delays run a quarter past the measured time: for a step of 40 ms they fall between 0 and
        // 50 ms, so some kills come around or after its end.
        std::uniform_int_distribution<long> delay(0, took.count() * 5 / 4);
        if (restoring) {
            (void)InChild(restore(newest()), std::chrono::microseconds(delay(random)));
        } else {
            (void)InChild(save(holdsNew), std::chrono::microseconds(delay(random)));
        }
        std::string notice;
        EXPECT_TRUE(RecoverBeforeLoad("Save.001", notice).ok);
        const Bytes now = ReadAll("Save.001");
        // The old content is put back so that one mixed save is not counted again in later rounds.
        if (now != oldBytes && now != newBytes) {
            ++mixed;
            std::ofstream("Save.001", std::ios::binary | std::ios::trunc)
                .write(reinterpret_cast<const char*>(oldBytes.data()), static_cast<std::streamsize>(oldBytes.size()));
        }
        // Every version file named as one is whole and holds one of the two.
        Status listed;
        const std::vector<VersionRecord> versions = VersionsOfSave("Save.001", listed);
        std::size_t named = 0;
        for (const auto& entry : fs::recursive_directory_iterator(VersionsFolder())) {
            named += entry.path().extension() == ".version" ? 1 : 0;
        }
        // Files named as versions but not listed count as damaged: 7 on disk and 6 listed add 1. A
        // bad file that stays is counted again every round.
        damaged += static_cast<int>(named - versions.size());
        for (const VersionRecord& version : versions) {
            Bytes content;
            if (!ReadVersionContent("Save.001", version, content).ok || (content != oldBytes && content != newBytes)) {
                ++damaged;
            }
        }
    }
    std::cout << kKills << " kills (a save takes " << saveTime.count() / 1000 << " ms, a restore "
              << restoreTime.count() / 1000 << " ms): " << mixed << " mixed, " << damaged << " damaged versions\n";
    EXPECT_EQ(mixed, 0);
    EXPECT_EQ(damaged, 0);
}

} // namespace
} // namespace karben

#endif
