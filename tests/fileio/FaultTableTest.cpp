// Every system call of a save made to fail in turn, for each way a save can
// go: in place, created, over sparse holes, with the last block extended. The
// calls are counted on a clean run first, so the table follows the code.

#include "fileio/FileMessages.h"
#include "fileio/FileWrite.h"
#include "savedata/SaveFile.h"
#include "support/FaultyOs.h"
#include "support/SaveBytes.h"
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

// One save, ready to run: what the folder holds before, what the save writes.
struct Prepared {
    std::optional<Bytes> before; // "Save.001", none when missing
    Bytes after;                 // "Save.001" once the save went through
    std::function<Status()> save;
};

Prepared InPlace(const Bytes& disk, const Bytes& loaded, const Bytes& fresh, bool overwrite)
{
    Prepared p{disk, Over(disk, fresh), {}};
    const WriteRequest request{fresh.size(), MakerOf(fresh), {loaded.size(), MakerOf(loaded), {{401, 4}}}, overwrite};
    p.save = [request] { return WriteFileInPlace("Save.001", request).status; };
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
    p.save = [request] { return WriteFileInPlace("Save.001", request).status; };
    return p;
}

// Zeros from 8 KiB to 200 KiB, holes on disk: the save reserves them first.
Prepared OverSparseHoles()
{
    Bytes disk = test::RandomBytes(kLayout, 6);
    std::fill(disk.begin() + 8192, disk.begin() + 200 * 1024, 0);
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
    EXPECT_TRUE(ReadSaveStep("Save.001", loaded, previousItemCount).ok);
    SaveGame edited = loaded;
    for (ItemEntry& item : edited.Items) {
        item.Amount += 1;
    }
    Prepared p{disk, SerializeSaveGame(edited), {}};
    if (deleteFirst) {
        ::unlink("Save.001");
        p.before.reset();
    }
    p.save = [edited, loaded] { return Status(WriteSaveStep("Save.001", edited, loaded)); };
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

std::set<std::string> Entries()
{
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(".")) {
        names.insert(entry.path().filename().string());
    }
    return names;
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

// Failing these changes nothing a save depends on: the blocking flag of a
// regular file, the search for holes (then none are reserved), the folder's
// descriptor after its sync.
bool MayFailUnnoticed(OsCall call)
{
    return call == OsCall::Fcntl || call == OsCall::FindHoles || call == OsCall::CloseFolder;
}

int ErrorFor(OsCall call)
{
    return call == OsCall::Write || call == OsCall::Allocate ? ENOSPC : EIO;
}

// What went wrong with one run, empty when nothing did.
std::string RunWithFault(const Scenario& scenario, const test::Fault& fault, OsCall kind)
{
    test::TempGameDir dir;
    Prepared p = scenario.prepare();
    const std::set<std::string> entriesBefore = Entries();
    const long long blocksBefore = BlocksOf("Save.001");
    const std::size_t descriptorsBefore = test::OpenDescriptors();

    Status status;
    std::vector<OsCall> calls;
    std::vector<std::string> misuse;
    bool fired = false;
    {
        FaultyOs os(fault);
        status = p.save();
        calls = os.calls();
        misuse = os.misuse();
        fired = os.fired();
    }
    std::string problems;
    const auto problem = [&problems](const std::string& what) { problems += "\n  " + what; };
    if (!fired) {
        problem("the call was never made");
    }
    for (const std::string& m : misuse) {
        problem(m);
    }
    if (test::OpenDescriptors() != descriptorsBefore) {
        problem("descriptors " + std::to_string(descriptorsBefore) + " -> " + std::to_string(test::OpenDescriptors()));
    }
    const std::optional<Bytes> now = FileBytes();
    if (fault.kind == FaultKind::ShortWrite || MayFailUnnoticed(kind)) {
        if (!status.ok) {
            problem("failed: " + status.message);
        }
        if (now != p.after) {
            problem("the file does not hold the new bytes");
        }
        if (Entries() != (p.before ? entriesBefore : std::set<std::string>{"Save.001"})) {
            problem("other files were left");
        }
        return problems;
    }
    if (status.ok) {
        problem("the failure went unreported");
        return problems;
    }
    const int error = fault.kind == FaultKind::WriteNothing ? ENOSPC : fault.error;
    if (status.message.find("Save.001") == std::string::npos ||
        status.message.find(DescribeSystemError(error)) == std::string::npos) {
        problem("message without the file or the reason: " + status.message);
    }
    // Past the point of no return the new bytes are whole on disk: a file
    // flushed before its close failed, a created file once it has its name.
    const auto renamed = std::find(calls.begin(), calls.end(), OsCall::Rename);
    const bool named = renamed != calls.end() && static_cast<std::size_t>(renamed - calls.begin()) + 1 < fault.call;
    if ((p.before && kind == OsCall::Close) || (!p.before && named)) {
        if (now != p.after) {
            problem("the new bytes are not whole");
        }
    } else {
        if (now != p.before) {
            problem(p.before ? "the old bytes are not back" : "a created file was left");
        }
        if (p.before && BlocksOf("Save.001") != blocksBefore) {
            problem("blocks " + std::to_string(blocksBefore) + " -> " + std::to_string(BlocksOf("Save.001")));
        }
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
    {
        test::TempGameDir dir;
        Prepared p = GetParam().prepare();
        FaultyOs os;
        const Status clean = p.save();
        ASSERT_TRUE(clean.ok) << clean.message;
        calls = os.calls();
        ASSERT_EQ(FileBytes(), p.after);
    }
    ASSERT_FALSE(calls.empty());
    std::size_t writes = 0;
    for (std::size_t n = 1; n <= calls.size(); ++n) {
        const OsCall kind = calls[n - 1];
        std::vector<test::Fault> faults = {{n, FaultKind::Fail, ErrorFor(kind)}};
        if (kind == OsCall::Write) {
            ++writes;
            faults.push_back({n, FaultKind::ShortWrite, 0});
            faults.push_back({n, FaultKind::WriteNothing, 0});
        }
        for (const test::Fault& fault : faults) {
            const std::string problems = RunWithFault(GetParam(), fault, kind);
            EXPECT_EQ(problems, "") << "call " << n << " of " << calls.size() << " (" << test::NameOf(kind)
                                    << (fault.kind == FaultKind::Fail             ? ", fails"
                                            : fault.kind == FaultKind::ShortWrite ? ", writes short"
                                                                                  : ", writes nothing")
                                    << ")";
        }
    }
    EXPECT_GT(writes, 1U) << "the layout should take more than one write";
}

INSTANTIATE_TEST_SUITE_P(Saves, FaultTableTest,
                         ::testing::Values(Scenario{"InPlace", RewriteInPlace},
                                           Scenario{"OverAnotherProgramsBytes", OverAnotherProgramsBytes},
                                           Scenario{"Created", CreateMissing},
                                           Scenario{"OverSparseHoles", OverSparseHoles},
                                           Scenario{"LastBlockExtended", LastBlockExtended},
                                           Scenario{"SaveStepInPlace", [] { return SaveStep(false); }},
                                           Scenario{"SaveStepCreated", [] { return SaveStep(true); }}),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace karben

#endif
