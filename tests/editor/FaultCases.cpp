/*
 * Puts a fault where a save file was, clears it away again, and checks what the disk holds
 * afterwards. The checks look at the status of the path itself, so a link is judged as a link and
 * not by what it points to. A failed check names the path.
 */
#include "FaultCases.h"

#include <fstream>
#include <iterator>

namespace karben::test {

namespace fs = std::filesystem;

void makeFolder(const fs::path& file)
{
    fs::create_directory(file);
}

void replaceBy(const fs::path& file, void (*make)(const fs::path&))
{
    // The name must be free before make runs. For a link, remove takes the link and leaves its
    // target.
    fs::remove(file);
    make(file);
}

void removeFault(const fs::path& file)
{
    // Windows deletes no read-only file; elsewhere the folder's permission is
    // what lets it go.
    if (fs::is_regular_file(fs::symlink_status(file))) {
        // permissions() follows links, so only a plain file gets here and a link's target keeps
        // its mode.
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);
    }
    fs::remove_all(file);
}

::testing::AssertionResult HoldsBytes(const fs::path& file, const Bytes& expected)
{
    if (!fs::is_regular_file(fs::symlink_status(file))) {
        return ::testing::AssertionFailure() << file << " is no longer a plain file";
    }
    std::ifstream in(file, std::ios::binary);
    const Bytes now{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A file that cannot be opened reads as empty, so all expected bytes count as lost.
    const std::size_t changed = BytesLostOrChanged(expected, now);
    if (changed != 0) {
        return ::testing::AssertionFailure() << changed << " bytes of " << file << " lost or changed";
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult IsEmptyFolder(const fs::path& file)
{
    if (!fs::is_directory(fs::symlink_status(file)) || !fs::is_empty(file)) {
        return ::testing::AssertionFailure() << file << " is no longer an empty folder";
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult Absent(const fs::path& file)
{
    // A link whose target is missing still counts as existing.
    if (fs::exists(fs::symlink_status(file))) {
        return ::testing::AssertionFailure() << file << " was created";
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult Unchanged(const fs::path& file, const Bytes& original, const Bytes&)
{
    // The third parameter is there only to fit SaveFaultCase::onDiskAfter.
    return HoldsBytes(file, original);
}

void PrintTo(const SaveFaultCase& fault, std::ostream* out)
{
    *out << fault.label;
}

void PrintTo(const LoadFaultCase& fault, std::ostream* out)
{
    *out << fault.label;
}

} // namespace karben::test
