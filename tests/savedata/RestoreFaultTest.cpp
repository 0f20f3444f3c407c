// A restore with each of its system calls failing in turn: the save holds
// its content before the restore or the version's, all of it; a failure is
// reported; the versions folder holds whole versions only; nothing is left
// beside the save and no descriptor stays open.

#include "savedata/SaveFile.h"
#include "savedata/SaveVersions.h"

#include "fileio/Versions.h"
#include "savedata/SaveFormat.h"

#include "support/DataFolder.h"
#include "support/FaultyOs.h"
#include "support/SaveBytes.h"
#include "support/StateFolder.h"
#include "support/TempGameDir.h"

#include <gtest/gtest.h>

#ifdef __linux__

#include <set>

namespace karben {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

// The two contents a save may hold once a restore is over: `kept` if it went through, `now` if it
// failed. Prepare fills both, and Check accepts nothing else in the save or in a version.
struct Contents {
    Bytes kept; // version 1
    Bytes now;  // the file before the restore
};

// Save.001 written over once: version 1 holds its first content.
Contents Prepare(const test::TempGameDir& dir)
{
    Contents setup;
    setup.kept = test::BuildSave({4, 1, {1}}, 40);
    dir.writeFile("Save.001", setup.kept);
    const SaveGame loaded = ParseSaveGame(setup.kept, "Save.001").game;
    SaveGame edited = loaded;
    // The XOR changes Money whatever it was, so `kept` and `now` differ. With equal contents Check
    // could not tell a finished restore from one that did nothing.
    edited.Header.Money ^= 0x1234;
    EXPECT_TRUE(WriteSaveStep("Save.001", edited, loaded).status.ok);
    setup.now = dir.readFile("Save.001");
    return setup;
}

// Names directly in the current folder, less the two folders the tests put there themselves.
// Subfolders are not entered; Check walks the versions folder on its own.
std::set<std::string> Entries()
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(".")) {
        names.insert(entry.path().filename().string());
    }
    names.erase("state");
    names.erase("data");
    return names;
}

// Runs one restore on a fresh setup with `fault` injected and returns the broken rules it finds as
// text, empty when all hold. `kind` is the call the fault hits and matters only for Unlink, where
// a leftover file is accepted. Prepare runs before the FaultyOs exists, so its calls do not shift
// the number of the failing one.
std::string Check(const test::Fault& fault, test::OsCall kind)
{
    test::TempGameDir dir;
    const test::StateFolder state(dir.path() / "state");
    const test::DataFolder data(dir.path() / "data");
    const Contents setup = Prepare(dir);
    const std::size_t descriptors = test::OpenDescriptors();
    RestoreStepResult restored;
    std::vector<std::string> misuse;
    {
        // Lives only for the restore, so the reads and folder walks of the checks below do not
        // meet the fault. The result and the misuse list are copied out before it goes.
        test::FaultyOs os(fault);
        restored = RestoreVersionStep("Save.001", 1);
        misuse = os.misuse();
    }
    std::string problems;
    const auto problem = [&problems](const std::string& what) { problems += "\n  " + what; };
    for (const std::string& m : misuse) {
        problem(m);
    }
    const Bytes now = dir.readFile("Save.001");
    // A fault need not make the restore fail, so either outcome passes as long as report and
    // content agree.
    if (restored.status.ok && now != setup.kept) {
        problem("done, but the file does not hold the version");
    }
    if (!restored.status.ok && now != setup.now) {
        problem("failed, and the file changed: " + restored.status.message);
    }
    if (!restored.status.ok && restored.status.message.find("Save.001") == std::string::npos) {
        problem("message without the file: " + restored.status.message);
    }
    // Our own temporary that cannot be removed stays until another process
    // cleans up after this one.
    if (kind != test::OsCall::Unlink && Entries() != std::set<std::string>{"Save.001"}) {
        problem("something was left beside the save");
    }
    if (test::OpenDescriptors() != descriptors) {
        problem("a descriptor stays open");
    }
    Status listed;
    const std::vector<VersionRecord> versions = VersionsOfSave("Save.001", listed);
    std::size_t named = 0;
    for (const auto& entry : fs::recursive_directory_iterator(VersionsFolder())) {
        // Only the last extension counts: "a.version" is counted, "a.version.tmp" is not. A
        // counted file that the listing leaves out makes the two numbers differ.
        named += entry.path().extension() == ".version" ? 1 : 0;
    }
    if (named != versions.size()) {
        problem("a version file is not whole");
    }
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(VersionsFolder())) {
        files += entry.is_regular_file() ? 1 : 0;
    }
    if (kind != test::OsCall::Unlink && files != named) {
        problem("a temporary file was left in the versions folder");
    }
    // A version may hold either content, but it must be readable and equal to one of them to the
    // last byte.
    for (const VersionRecord& version : versions) {
        Bytes content;
        if (!ReadVersionContent("Save.001", version, content).ok || (content != setup.kept && content != setup.now)) {
            problem("a version holds neither content");
        }
    }
    return problems;
}

// A first restore without a fault records its system calls; then each call gets a run of its own
// in which it fails. Every run starts from the same seeded save, so call n there is expected to be
// the call recorded as n.
TEST(RestoreFaultTest, EveryFailingCallLeavesOneContentWhole)
{
    std::vector<test::OsCall> calls;
    {
        test::TempGameDir dir;
        const test::StateFolder state(dir.path() / "state");
        const test::DataFolder data(dir.path() / "data");
        const Contents setup = Prepare(dir);
        test::FaultyOs os;
        const RestoreStepResult restored = RestoreVersionStep("Save.001", 1);
        ASSERT_TRUE(restored.status.ok) << restored.status.message;
        EXPECT_EQ(restored.notice, "");
        calls = os.calls();
        ASSERT_EQ(dir.readFile("Save.001"), setup.kept);
    }
    // With no recorded calls the loop would not run once and the test would pass without checking
    // anything.
    ASSERT_FALSE(calls.empty());
    for (std::size_t n = 1; n <= calls.size(); ++n) {
        const test::OsCall kind = calls[n - 1];
        // Calls are numbered from 1. Reads and writes get a second run, as they can also come up
        // short without an error: 10 calls with 2 writes and 3 reads make 15 runs.
        std::vector<test::Fault> faults = {{n, test::FaultKind::Fail, EIO}};
        if (kind == test::OsCall::Write) {
            faults.push_back({n, test::FaultKind::ShortWrite, 0});
        }
        if (kind == test::OsCall::Read) {
            faults.push_back({n, test::FaultKind::ReadNothing, 0});
        }
        for (const test::Fault& fault : faults) {
            EXPECT_EQ(Check(fault, kind), "") << "call " << n << " of " << calls.size() << " (" << test::NameOf(kind)
                                              << ", kind " << static_cast<int>(fault.kind) << ")";
        }
    }
}

} // namespace
} // namespace karben

#endif
