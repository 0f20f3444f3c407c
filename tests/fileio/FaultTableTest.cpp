// Every system call of a save made to fail in turn, for each way a save can
// go: in place, created, over sparse holes, with the last block extended. The
// calls are counted on a clean run first, so the table follows the code.

#include "fileio/FileMessages.h"
#include "fileio/FileRead.h"
#include "fileio/FileWrite.h"
#include "fileio/Journal.h"
#include "fileio/NewFile.h"
#include "fileio/OsFile.h"
#include "savedata/SaveFile.h"
#include "savedata/SaveFormat.h"
#include "support/ChildProcess.h"
#include "support/DataFolder.h"
#include "support/FaultyOs.h"
#include "support/SaveBytes.h"
#include "support/StateFolder.h"
#include "support/TempGameDir.h"

#include <gtest/gtest.h>

#ifdef __linux__

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace karben {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::FaultKind;
using test::FaultyOs;
using test::OsCall;

constexpr std::size_t kLayout = 300'000; // two chunks and a bit

ByteMaker MakerOf(Bytes bytes)
{
    return [bytes = std::move(bytes)](std::uint64_t offset, std::span<std::uint8_t> out) {
        std::memcpy(out.data(), bytes.data() + offset, out.size());
    };
}

// `fresh` over the start of `old`, the rest of `old` after it.
Bytes Over(const Bytes& old, const Bytes& fresh)
{
    Bytes expected = old;
    std::copy(fresh.begin(), fresh.end(), expected.begin());
    return expected;
}

// Writes `bytes` as "Save.001", its zero 4 KiB blocks left as holes.
void WriteSparse(const Bytes& bytes)
{
    const int fd = ::open("Save.001", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(bytes.size())), 0);
    for (std::size_t at = 0; at < bytes.size(); at += 4096) {
        const std::size_t n = std::min<std::size_t>(4096, bytes.size() - at);
        if (std::any_of(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                        bytes.begin() + static_cast<std::ptrdiff_t>(at + n), [](auto b) { return b != 0; })) {
            ASSERT_EQ(::pwrite(fd, bytes.data() + at, n, static_cast<off_t>(at)), static_cast<ssize_t>(n));
        }
    }
    ASSERT_EQ(::close(fd), 0);
}

void WritePlain(const Bytes& bytes)
{
    WriteSparse(Bytes(bytes.size(), 1)); // every block allocated
    const int fd = ::open("Save.001", O_WRONLY | O_CLOEXEC);
    ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    ASSERT_EQ(::close(fd), 0);
}

// What a save said: its status, and what it tells the player on success.
struct Outcome {
    Status status;
    std::string notice;
};

// One save, ready to run: what the folder holds before, what the save writes.
struct Prepared {
    std::optional<Bytes> before; // "Save.001", none when missing
    Bytes after;                 // "Save.001" once the save went through
    std::function<Outcome()> save;
};

Outcome OutcomeOf(const WriteResult& result)
{
    return {result.status, result.notice};
}

Prepared InPlace(const Bytes& disk, const Bytes& loaded, const Bytes& fresh, bool overwrite)
{
    Prepared p{disk, Over(disk, fresh), {}};
    const WriteRequest request{fresh.size(), MakerOf(fresh), {loaded.size(), MakerOf(loaded), {{401, 4}}}, overwrite};
    p.save = [request] { return OutcomeOf(RewriteOrCreateFile("Save.001", request)); };
    return p;
}

Prepared RewriteInPlace()
{
    const Bytes disk = test::RandomBytes(kLayout + 500, 1); // bytes after the layout stay
    WritePlain(disk);
    const Bytes loaded(disk.begin(), disk.begin() + kLayout);
    return InPlace(disk, loaded, test::RandomBytes(kLayout, 2), false);
}

// Another program changed a byte and the player said to write over it:
// their bytes are the ones to put back.
Prepared OverAnotherProgramsBytes()
{
    const Bytes loaded = test::RandomBytes(kLayout, 3);
    Bytes disk = loaded;
    disk[50] ^= 0x5A;
    WritePlain(disk);
    return InPlace(disk, loaded, test::RandomBytes(kLayout, 4), true);
}

Prepared CreateMissing()
{
    const Bytes fresh = test::RandomBytes(kLayout, 5);
    Prepared p{std::nullopt, fresh, {}};
    const WriteRequest request{fresh.size(), MakerOf(fresh), {fresh.size(), MakerOf(fresh), {{401, 4}}}};
    p.save = [request] { return OutcomeOf(RewriteOrCreateFile("Save.001", request)); };
    return p;
}

// A file system with neither RENAME_NOREPLACE nor hard links (FAT, exFAT):
// the save is written under its final name, created exclusively.
Prepared CreateWithoutHardLinks()
{
    Prepared p = CreateMissing();
    p.save = [save = p.save] {
        os::TestErrors() = {EINVAL, EPERM, 0};
        Outcome outcome = save();
        os::TestErrors() = {};
        return outcome;
    };
    return p;
}

// Zeros up to 100 KiB and from 152 to 200 KiB, holes on disk: the save
// reserves both first, and gives both back when it fails. (Two holes after
// data would be five extents on ext4, one more than its inode holds: the
// extent block it then adds stays after the holes are punched again.)
Prepared OverSparseHoles()
{
    Bytes disk = test::RandomBytes(kLayout, 6);
    std::fill(disk.begin(), disk.begin() + 100 * 1024, 0);
    std::fill(disk.begin() + 152 * 1024, disk.begin() + 200 * 1024, 0);
    WriteSparse(disk);
    return InPlace(disk, disk, test::RandomBytes(kLayout, 7), false);
}

// The file goes 3,000 bytes past the layout, all zeros from 260 KiB: the hole
// at the layout's end is reserved to the end of its block.
Prepared LastBlockExtended()
{
    Bytes disk = test::RandomBytes(kLayout + 3000, 8);
    std::fill(disk.begin() + 260 * 1024, disk.end(), 0);
    WriteSparse(disk);
    const Bytes loaded(disk.begin(), disk.begin() + kLayout);
    return InPlace(disk, loaded, test::RandomBytes(kLayout, 9), false);
}

// The same through the save's own step: a model loaded, edited, written.
Prepared SaveStep(bool deleteFirst)
{
    const Bytes disk = test::BuildSave({40'000, 1, {3}}, 10);
    WritePlain(disk);
    SaveGame loaded;
    std::int32_t previousItemCount = 0;
    EXPECT_TRUE(ReadSaveStep("Save.001", loaded, previousItemCount).status.ok);
    SaveGame edited = loaded;
    for (ItemEntry& item : edited.Items) {
        item.Amount += 1;
    }
    Prepared p{disk, SerializeSaveGame(edited), {}};
    if (deleteFirst) {
        ::unlink("Save.001");
        p.before.reset();
    }
    p.save = [edited, loaded] {
        const WriteStepResult result = WriteSaveStep("Save.001", edited, loaded);
        return Outcome{result.status, result.notice};
    };
    return p;
}

struct Scenario {
    const char* label;
    Prepared (*prepare)();
};

void PrintTo(const Scenario& s, std::ostream* out)
{
    *out << s.label;
}

// The game folder's entries; "state" is the run's own state folder.
std::set<std::string> Entries()
{
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(".")) {
        names.insert(entry.path().filename().string());
    }
    names.erase("state");
    return names;
}

std::vector<fs::path> Journals()
{
    std::vector<fs::path> journals;
    std::error_code ec;
    for (fs::directory_iterator it(JournalFolder(), ec), end; !ec && it != end; it.increment(ec)) {
        journals.push_back(it->path());
    }
    return journals;
}

std::optional<Bytes> FileBytes()
{
    if (!fs::exists("Save.001")) {
        return std::nullopt;
    }
    std::ifstream in("Save.001", std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

long long BlocksOf(const char* file)
{
    struct stat st {};
    return ::stat(file, &st) == 0 ? static_cast<long long>(st.st_blocks) : -1;
}

constexpr char kNotPutBack[] = "원래 내용을 모두 되돌리지는 못했습니다";
constexpr char kNameNotSynced[] = "파일은 저장했지만, 폴더의 기록을 디스크에 반영하지 못했습니다";

enum class Expect {
    Success,       // the save goes through all the same
    Failure,       // it fails, saying why: the fault's errno
    ChangedOnDisk, // it fails as the file ended early: another program's doing
};

struct Row {
    test::Fault fault;
    Expect expect;
    const char* what;
};

// What each call is made to do, and what the save must do then.
std::vector<Row> RowsFor(std::size_t n, OsCall kind)
{
    // Failing these changes nothing a save depends on: the blocking flag of a
    // regular file, the search for holes (then none are reserved), the
    // folder's descriptor after its sync.
    const bool harmless = kind == OsCall::Fcntl || kind == OsCall::FindHoles || kind == OsCall::CloseFolder;
    const int error = kind == OsCall::Write || kind == OsCall::Allocate ? ENOSPC : EIO;
    std::vector<Row> rows = {{{n, FaultKind::Fail, error}, harmless ? Expect::Success : Expect::Failure, "fails"}};
    switch (kind) {
    case OsCall::Write:
        rows.push_back({{n, FaultKind::ShortWrite, 0}, Expect::Success, "writes short"});
        rows.push_back({{n, FaultKind::WriteNothing, ENOSPC}, Expect::Failure, "writes nothing"});
        break;
    case OsCall::Read:
        rows.push_back({{n, FaultKind::ShortRead, 0}, Expect::Success, "reads short"});
        rows.push_back({{n, FaultKind::ReadNothing, 0}, Expect::ChangedOnDisk, "finds the end"});
        break;
    case OsCall::Allocate:
        rows.push_back({{n, FaultKind::Fail, EOPNOTSUPP}, Expect::Success, "cannot reserve here"});
        break;
    case OsCall::Rename:
        // File systems without RENAME_NOREPLACE: a hard link and an unlink instead.
        rows.push_back({{n, FaultKind::Fail, EINVAL}, Expect::Success, "has no RENAME_NOREPLACE"});
        rows.push_back({{n, FaultKind::Fail, ENOSYS}, Expect::Success, "has no renameat2"});
        break;
    case OsCall::SyncFolder:
        rows.push_back({{n, FaultKind::Fail, EINVAL}, Expect::Success, "cannot sync a folder"});
        break;
    default:
        break;
    }
    return rows;
}

// The new bytes reach the disk before the save says so: the last write is
// synced before the file is closed, and a created file's name after it.
std::string Unsynced(const std::vector<OsCall>& calls, bool created)
{
    const auto lastWrite = std::find(calls.rbegin(), calls.rend(), OsCall::Write).base();
    const auto sync = std::find(lastWrite, calls.end(), OsCall::Sync);
    if (sync == calls.end() || std::find(lastWrite, sync, OsCall::Close) != sync) {
        return "the file is not synced after its last write";
    }
    if (created && std::find(sync, calls.end(), OsCall::SyncFolder) == calls.end()) {
        return "the new name is not synced";
    }
    return "";
}

// The last call after which a failure leaves the new bytes whole: in place
// the file's flush after its last write (the journal's own sync comes before
// it); for a created file the last call before the folder's sync opens the
// folder, which is the rename, or the close of a file written under its
// final name.
std::size_t PointOfNoReturn(const std::vector<OsCall>& calls, bool created)
{
    const OsCall last = created ? OsCall::Open : OsCall::Sync;
    const auto at = std::find(calls.rbegin(), calls.rend(), last).base();
    const auto n = static_cast<std::size_t>(at - calls.begin());
    return created ? n - 1 : n;
}

// What went wrong with one run, empty when nothing did.
std::string RunWithFault(const Scenario& scenario, const Row& row, OsCall kind, std::size_t noReturn)
{
    test::TempGameDir dir;
    const test::StateFolder state(dir.path() / "state");
    const test::DataFolder data(dir.path() / "state" / "data");
    Prepared p = scenario.prepare();
    const std::set<std::string> entriesBefore = Entries();
    const long long blocksBefore = BlocksOf("Save.001");
    const std::size_t descriptorsBefore = test::OpenDescriptors();

    Outcome outcome;
    std::vector<std::string> misuse;
    bool fired = false;
    {
        FaultyOs os(row.fault);
        outcome = p.save();
        misuse = os.misuse();
        fired = os.fired();
    }
    const Status& status = outcome.status;
    std::string problems;
    const auto problem = [&problems](const std::string& what) { problems += "\n  " + what; };
    if (!fired) {
        problem("the call was never made");
    }
    // POSIX removes a journal before its lock goes, so that no restore takes
    // it up in between; Windows closes it first.
    const std::string journals = JournalFolder().string();
    for (const std::string& m : misuse) {
        if (!m.starts_with(journals)) {
            problem(m);
        }
    }
    if (test::OpenDescriptors() != descriptorsBefore) {
        problem("descriptors " + std::to_string(descriptorsBefore) + " -> " + std::to_string(test::OpenDescriptors()));
    }
    const bool pastNoReturn = row.fault.call > noReturn;
    const bool putBack = !status.ok && !pastNoReturn && FileBytes() == p.before;
    // A journal left is taken up by the next load: the old bytes go back,
    // or it is dropped when the file holds the new ones.
    if (!Journals().empty()) {
        if (putBack) {
            problem("a journal stays although the old bytes are back");
        }
        std::string notice;
        if (const Status recovered = RecoverBeforeLoad("Save.001", notice); !recovered.ok) {
            problem("the next load cannot recover: " + recovered.message);
        }
        if (!Journals().empty()) {
            problem("the next load leaves the journal");
        }
    }
    const std::optional<Bytes> now = FileBytes();
    // Once the name leads to the new bytes, only the folder's sync is left:
    // the save succeeds, saying so when the sync failed.
    if (!p.before && pastNoReturn) {
        if (!status.ok) {
            problem("failed with the new file in place: " + status.message);
        }
        const bool syncFailed = (kind == OsCall::Open || kind == OsCall::SyncFolder) && row.fault.error != EINVAL;
        if (syncFailed != (outcome.notice.find(kNameNotSynced) != std::string::npos)) {
            problem("notice: \"" + outcome.notice + "\"");
        }
        if (now != p.after) {
            problem("the file does not hold the new bytes");
        }
        return problems;
    }
    // Past the flush in place the journal's removal, its close, the check of
    // the name and the read-back may fail or not: the new bytes are whole
    // either way, and the result says saved, with what could not be checked.
    if (p.before && pastNoReturn) {
        if (!status.ok) {
            problem("failed with the new bytes in place: " + status.message);
        }
        // The checks after the flush: the name, and the whole file read back.
        const bool checkFailed = row.fault.kind == FaultKind::Fail &&
            (kind == OsCall::Stat || kind == OsCall::Statx || kind == OsCall::Seek || kind == OsCall::Read);
        if (checkFailed && outcome.notice.find("Save.001") == std::string::npos) {
            problem("no notice of the check that failed: \"" + outcome.notice + "\"");
        }
        if (now != p.after) {
            problem("the new bytes are not whole");
        }
        if (Entries() != entriesBefore) {
            problem("other files were left");
        }
        return problems;
    }
    // Our own temporary that cannot be removed stays until a later run of
    // another process cleans up after this one.
    const bool leftTemporary = !p.before && kind == OsCall::Unlink;
    if (row.expect == Expect::Success || leftTemporary) {
        if (!status.ok) {
            problem("failed: " + status.message);
        }
        if (now != p.after) {
            problem("the file does not hold the new bytes");
        }
        if (!leftTemporary && Entries() != (p.before ? entriesBefore : std::set<std::string>{"Save.001"})) {
            problem("other files were left");
        }
        return problems;
    }
    if (status.ok) {
        problem("the failure went unreported");
        return problems;
    }
    const std::string reason = row.expect == Expect::Failure ? DescribeSystemError(row.fault.error) : "";
    if (status.message.find("Save.001") == std::string::npos || status.message.find(reason) == std::string::npos) {
        problem("message without the file or the reason: " + status.message);
    }
    if (now != p.before) {
        problem(p.before ? "the old bytes are not back" : "a created file was left");
    } else if (status.message.find(kNotPutBack) != std::string::npos) {
        problem("says the old bytes are not back, and they are: " + status.message);
    }
    if (p.before && BlocksOf("Save.001") != blocksBefore) {
        problem("blocks " + std::to_string(blocksBefore) + " -> " + std::to_string(BlocksOf("Save.001")));
    }
    if (Entries() != (now ? std::set<std::string>{"Save.001"} : std::set<std::string>{})) {
        problem("a temporary file was left");
    }
    return problems;
}

class FaultTableTest : public ::testing::TestWithParam<Scenario> {};

// The message names the file and why; the file holds its old bytes or its
// new ones; no space stays taken, no temporary file stays, no descriptor.
TEST_P(FaultTableTest, EveryFailingCallLeavesTheOldBytesOrTheNew)
{
    std::vector<OsCall> calls;
    bool created = false;
    {
        test::TempGameDir dir;
        const test::StateFolder state(dir.path() / "state");
        const test::DataFolder data(dir.path() / "state" / "data");
        Prepared p = GetParam().prepare();
        created = !p.before;
        FaultyOs os;
        const Outcome clean = p.save();
        ASSERT_TRUE(clean.status.ok) << clean.status.message;
        EXPECT_EQ(clean.notice, "") << "a save that went through has nothing to add";
        calls = os.calls();
        ASSERT_EQ(FileBytes(), p.after);
        EXPECT_EQ(Unsynced(calls, created), "");
        EXPECT_TRUE(Journals().empty());
    }
    ASSERT_FALSE(calls.empty());
    const std::size_t noReturn = PointOfNoReturn(calls, created);
    for (std::size_t n = 1; n <= calls.size(); ++n) {
        const OsCall kind = calls[n - 1];
        for (const Row& row : RowsFor(n, kind)) {
            EXPECT_EQ(RunWithFault(GetParam(), row, kind, noReturn), "")
                << "call " << n << " of " << calls.size() << " (" << test::NameOf(kind) << ", " << row.what << ")";
        }
    }
    EXPECT_GT(std::count(calls.begin(), calls.end(), OsCall::Write), 1) << "the layout should take more writes";
}

INSTANTIATE_TEST_SUITE_P(Saves, FaultTableTest,
                         ::testing::Values(Scenario{"InPlace", RewriteInPlace},
                                           Scenario{"OverAnotherProgramsBytes", OverAnotherProgramsBytes},
                                           Scenario{"Created", CreateMissing},
                                           Scenario{"CreatedWithoutHardLinks", CreateWithoutHardLinks},
                                           Scenario{"OverSparseHoles", OverSparseHoles},
                                           Scenario{"LastBlockExtended", LastBlockExtended},
                                           Scenario{"SaveStepInPlace", [] { return SaveStep(false); }},
                                           Scenario{"SaveStepCreated", [] { return SaveStep(true); }}),
                         [](const auto& info) { return std::string(info.param.label); });

struct Saved {
    Status status;
    std::vector<OsCall> calls;
    bool journalLeft = false;
    bool recovered = false; // the next load put the old bytes back
};

Saved SaveUnder(const Scenario& scenario, const std::vector<test::Fault>& faults)
{
    test::TempGameDir dir;
    const test::StateFolder state(dir.path() / "state");
    const test::DataFolder data(dir.path() / "state" / "data");
    Prepared p = scenario.prepare();
    Saved saved;
    {
        FaultyOs os(faults);
        saved.status = p.save().status;
        saved.calls = os.calls();
    }
    saved.journalLeft = !Journals().empty();
    std::string notice;
    saved.recovered = RecoverBeforeLoad("Save.001", notice).ok && Journals().empty() && FileBytes() == p.before;
    return saved;
}

// The first call of `kind` after call number `after`; 0 when none.
std::size_t NextCall(const std::vector<OsCall>& calls, OsCall kind, std::size_t after)
{
    for (std::size_t n = after + 1; n <= calls.size(); ++n) {
        if (calls[n - 1] == kind) {
            return n;
        }
    }
    return 0;
}

// The second write of the new bytes fails, then putting the first back fails
// too: the message says the file may hold neither, whichever part of the
// put-back failed, the journal stays, and the next load puts the old bytes
// back from it.
TEST(FaultTable, APutBackThatFailsTooIsSaid)
{
    const Scenario inPlace{"InPlace", RewriteInPlace};
    const std::vector<OsCall> clean = SaveUnder(inPlace, {}).calls;
    // The new bytes come after the journal's folder entry is synced, the last
    // folder sync of a save in place.
    const auto lastFolderSync = std::find(clean.rbegin(), clean.rend(), OsCall::SyncFolder).base();
    const auto journaled = static_cast<std::size_t>(lastFolderSync - clean.begin());
    const std::size_t secondWrite = NextCall(clean, OsCall::Write, NextCall(clean, OsCall::Write, journaled));
    ASSERT_NE(journaled, 0U);
    ASSERT_NE(secondWrite, 0U);
    const test::Fault full{secondWrite, FaultKind::Fail, ENOSPC};
    const Saved once = SaveUnder(inPlace, {full});
    EXPECT_FALSE(once.journalLeft);
    EXPECT_TRUE(once.recovered);
    for (const OsCall step : {OsCall::Seek, OsCall::Write, OsCall::Sync}) {
        const std::size_t call = NextCall(once.calls, step, secondWrite);
        ASSERT_NE(call, 0U) << test::NameOf(step);
        const Saved twice = SaveUnder(inPlace, {full, {call, FaultKind::Fail, EIO}});
        EXPECT_FALSE(twice.status.ok);
        EXPECT_NE(twice.status.message.find(DescribeSystemError(ENOSPC)), std::string::npos) << twice.status.message;
        EXPECT_NE(twice.status.message.find(kNotPutBack), std::string::npos)
            << test::NameOf(step) << ": " << twice.status.message;
        EXPECT_TRUE(twice.journalLeft) << test::NameOf(step);
        EXPECT_TRUE(twice.recovered) << test::NameOf(step);
    }
}

// A temporary file that could not be removed names the process that made
// it: once that process is gone, the next save removes it.
TEST(FaultTable, ATemporaryLeftByAProcessGoneIsRemoved)
{
    const Scenario withoutLinks{"CreatedWithoutHardLinks", CreateWithoutHardLinks};
    const std::size_t unlink = NextCall(SaveUnder(withoutLinks, {}).calls, OsCall::Unlink, 0);
    ASSERT_NE(unlink, 0U);
    test::TempGameDir dir;
    const test::StateFolder state(dir.path() / "state");
    const test::ChildEnd end = test::RunInChild([&] {
        Prepared p = withoutLinks.prepare();
        FaultyOs os({unlink, FaultKind::Fail, EIO});
        const Outcome outcome = p.save();
        return outcome.status.ok ? "" : outcome.status.message;
    });
    ASSERT_EQ(end.exitCode, 0) << end.report;
    ASSERT_EQ(end.report, "");
    ASSERT_EQ(Entries().size(), 2U) << "the temporary file should be left";
    RemoveLeftoverTemporaries(fs::absolute("Save.001"));
    EXPECT_EQ(Entries(), std::set<std::string>{"Save.001"});
}

// ---- reading -----------------------------------------------------------------

// One read under faults: what it said, and what the caller holds afterwards.
struct Read {
    Status status;
    std::vector<OsCall> calls;
    bool unchanged = false; // the caller holds what it held before
    bool whole = false;     // what was read is the whole file
    bool prefix = false;    // what was read is the file's start
};

// A save loaded over a model from another slot: a failed load keeps that model.
Read LoadSave(const std::vector<test::Fault>& faults)
{
    const Bytes file = test::BuildSave({40'000, 1, {3}}, 11);
    WritePlain(file);
    const Bytes other = test::BuildSave({2, 1, {1}}, 12);
    std::ofstream("Save.002", std::ios::binary)
        .write(reinterpret_cast<const char*>(other.data()), static_cast<std::streamsize>(other.size()));
    SaveGame game;
    std::int32_t previousItemCount = 0;
    EXPECT_TRUE(ReadSaveStep("Save.002", game, previousItemCount).status.ok);
    Read read;
    {
        FaultyOs os(faults);
        read.status = ReadSaveStep("Save.001", game, previousItemCount).status;
        read.calls = os.calls();
    }
    const Bytes now = SerializeSaveGame(game);
    read.unchanged = now == other;
    read.whole = read.prefix = now == file;
    return read;
}

// A failed read hands back no bytes at all.
Read ReadPrefix(const std::vector<test::Fault>& faults)
{
    const Bytes file = test::RandomBytes(kLayout, 13);
    WritePlain(file);
    ReadResult result;
    Read read;
    {
        FaultyOs os(faults);
        result = ReadFilePrefix("Save.001", 1 << 20);
        read.calls = os.calls();
    }
    read.status = result.status;
    read.unchanged = result.bytes.empty();
    read.whole = result.bytes == file;
    read.prefix =
        result.bytes.size() <= file.size() && std::equal(result.bytes.begin(), result.bytes.end(), file.begin());
    return read;
}

struct ReadScenario {
    const char* label;
    Read (*read)(const std::vector<test::Fault>& faults);
    bool anEndIsAFailure; // a file that ends early fails the read, or gives what it held
};

void PrintTo(const ReadScenario& s, std::ostream* out)
{
    *out << s.label;
}

class ReadFaultTableTest : public ::testing::TestWithParam<ReadScenario> {};

// The message names the file and why; the caller keeps what it held; the
// file is never changed and no descriptor stays open.
TEST_P(ReadFaultTableTest, EveryFailingCallLeavesTheCallerAsItWas)
{
    const ReadScenario& scenario = GetParam();
    std::vector<OsCall> calls;
    {
        test::TempGameDir dir;
        const Read clean = scenario.read({});
        ASSERT_TRUE(clean.status.ok) << clean.status.message;
        ASSERT_TRUE(clean.whole);
        calls = clean.calls;
    }
    EXPECT_GT(std::count(calls.begin(), calls.end(), OsCall::Read), 1) << "the file should take more reads";
    // Before its open a load looks for a journal of the file (stat, statx): a
    // file it cannot look at has none to put back, and the load itself then
    // says what is wrong.
    const auto firstOpen = std::find(calls.begin(), calls.end(), OsCall::Open);
    const auto lookUp = std::find(calls.begin(), firstOpen, OsCall::Statx);
    const auto lookUpEnd = static_cast<std::size_t>(lookUp == firstOpen ? 0 : lookUp - calls.begin() + 1);
    for (std::size_t n = 1; n <= calls.size(); ++n) {
        const OsCall kind = calls[n - 1];
        for (Row row : RowsFor(n, kind)) {
            // Closing a file only read from loses nothing.
            if (kind == OsCall::Close || n <= lookUpEnd) {
                row.expect = Expect::Success;
            }
            test::TempGameDir dir;
            const std::size_t descriptors = test::OpenDescriptors();
            const Read read = scenario.read({row.fault});
            std::string problems;
            const auto problem = [&problems](const std::string& what) { problems += "\n  " + what; };
            if (test::OpenDescriptors() != descriptors) {
                problem("a descriptor stays open");
            }
            if (row.expect == Expect::ChangedOnDisk && !scenario.anEndIsAFailure) {
                if (!read.status.ok || !read.prefix) {
                    problem("not the file's start: " + read.status.message);
                }
            } else if (row.expect == Expect::Success || (read.status.ok && row.expect == Expect::ChangedOnDisk)) {
                // An end found where the file ends anyway is no fault.
                if (!read.status.ok || !read.whole) {
                    problem("not the whole file: " + read.status.message);
                }
            } else {
                const std::string reason = row.expect == Expect::Failure ? DescribeSystemError(row.fault.error) : "";
                if (read.status.ok || read.status.message.find("Save.001") == std::string::npos ||
                    read.status.message.find(reason) == std::string::npos) {
                    problem("message without the file or the reason: " + read.status.message);
                }
                if (!read.unchanged) {
                    problem("what the caller held changed");
                }
            }
            EXPECT_EQ(problems, "") << "call " << n << " of " << calls.size() << " (" << test::NameOf(kind) << ", "
                                    << row.what << ")";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Reads, ReadFaultTableTest,
                         ::testing::Values(ReadScenario{"ReadSaveStep", LoadSave, true},
                                           ReadScenario{"ReadFilePrefix", ReadPrefix, false}),
                         [](const auto& info) { return std::string(info.param.label); });

// The status is the open's own, whatever the caller's held before.
TEST(FileReader, OpenSetsTheStatusEitherWay)
{
    test::TempGameDir dir;
    WritePlain(test::RandomBytes(10, 14));
    Status status = Status::failure("before");
    const FileReader reader = FileReader::open("Save.001", status);
    EXPECT_TRUE(status.ok) << status.message;
    EXPECT_EQ(reader.size(), 10U);
}

} // namespace
} // namespace karben

#endif
