// A save on a FAT disk, as on the USB disks Windows players use: FUSE's FAT
// refuses the rename flag (EINVAL) and hard links (EPERM). Run in a mount
// namespace of the test's own; skipped where FUSE, fusefat or mkfs.fat is
// missing or mounts are not allowed.

#include "fileio/FileWrite.h"

#include "support/ChildProcess.h"
#include "support/SaveBytes.h"
#include "support/TempGameDir.h"

#include <gtest/gtest.h>

#ifdef __linux__

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace karben {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

// The returned maker holds a reference, not a copy, so the vector must outlive every call to it.
// Nothing is bounds-checked: offset plus the span's size must stay within the vector.
ByteMaker MakerOf(const Bytes& bytes)
{
    return [&bytes](std::uint64_t offset, std::span<std::uint8_t> out) {
        std::memcpy(out.data(), bytes.data() + offset, out.size());
    };
}

// A file that cannot be opened reads as empty, so a missing save shows up as a failed comparison,
// not as an exception.
Bytes ReadAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Returns an empty string once the disk is mounted, otherwise a reason starting with "skip:", the
// prefix the test looks for to skip instead of fail. Call it in the child only: it changes the
// calling process's mount namespace.
std::string MountFat(const fs::path& image, const fs::path& folder)
{
    for (const char* tool : {"/usr/bin/fusefat", "/usr/sbin/mkfs.fat", "/dev/fuse"}) {
        if (!fs::exists(tool)) {
            return std::string("skip: ") + tool + " is missing (the packages fusefat and dosfstools)";
        }
    }
    // The order matters: the mounts are made private only inside the new namespace. Without that
    // step a shared mount tree could pass the FAT mount back to the system outside.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        return std::string("skip: no mount namespace (") + std::strerror(errno) + ")";
    }
    fs::create_directory(folder);
    // With -C mkfs.fat creates the image itself, sized in blocks of 1024 bytes: 4096 gives 4 MiB.
    const std::string make = "/usr/sbin/mkfs.fat -C " + image.string() + " 4096 >/dev/null 2>&1";
    const std::string mount = "/usr/bin/fusefat -o rw+ " + image.string() + " " + folder.string() + " >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0) {
        return "skip: mkfs.fat failed";
    }
    if (std::system(mount.c_str()) != 0) {
        return "skip: the FAT image cannot be mounted through FUSE";
    }
    return {};
}

// Adds a line to the local string named report and carries on, so one run can name several
// failures. A gtest check failing in the child would not reach the parent's result.
#define REPORT_UNLESS(condition, what)                                                                                 \
    if (!(condition)) {                                                                                                \
        report += std::string(what) + "\n";                                                                            \
    }

TEST(RewriteOrCreateFile, WorksOnAFileSystemWithoutHardLinks)
{
    const test::TempGameDir dir;
    const test::ChildEnd end = test::RunInChild([&] {
        const fs::path folder = dir.path() / "fat";
        if (std::string refused = MountFat(dir.path() / "fat.img", folder); !refused.empty()) {
            return refused;
        }
        std::string report;
        // From here the relative names, "Save.001" and ".", lie on the FAT disk.
        fs::current_path(folder);
        const Bytes first = test::RandomBytes(70'000, 1);
        Bytes second = first;
        // Flips bits in one byte of every eight, at 401, 409 and so on to 69,993; the size stays
        // 70,000.
        for (std::size_t k = 401; k < second.size(); k += 8) {
            second[k] ^= 0x55;
        }

        // Created again: it once failed with "접근이 거부되었습니다".
        const WriteResult created =
            RewriteOrCreateFile("Save.001", {first.size(), MakerOf(first), {first.size(), MakerOf(first), {}}});
        REPORT_UNLESS(created.status.ok, "create: " + created.status.message);
        REPORT_UNLESS(created.writtenAs == WrittenAs::NewFile, "not created");
        REPORT_UNLESS(ReadAll("Save.001") == first, "the created file is not whole");
        std::size_t entries = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(".")) {
            ++entries;
        }
        REPORT_UNLESS(entries == 1, "a temporary file stayed");

        // In place, with its journal and the check that the name still leads to it.
        const WriteResult rewritten =
            RewriteOrCreateFile("Save.001", {second.size(), MakerOf(second), {first.size(), MakerOf(first), {}}});
        REPORT_UNLESS(rewritten.status.ok, "rewrite: " + rewritten.status.message);
        REPORT_UNLESS(ReadAll("Save.001") == second, "the rewritten file is wrong");

        // Leaves the mount before it is detached, as a working directory inside would keep it in
        // use.
        fs::current_path(dir.path());
        (void)::umount2(folder.c_str(), MNT_DETACH);
        return report;
    });
    // Decided in the parent, where gtest records the skip.
    if (end.report.starts_with("skip:")) {
        GTEST_SKIP() << end.report;
    }
    EXPECT_EQ(end.signal, 0);
    EXPECT_EQ(end.report, "");
}

} // namespace
} // namespace karben

#endif
