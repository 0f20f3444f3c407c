/*
 * Gives a test a folder of its own and makes it the working directory until the object is
 * destroyed. The working directory belongs to the whole process, so objects that overlap must be
 * destroyed in reverse order for each to restore the right one.
 */
#include "support/TempGameDir.h"

#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

namespace karben::test {

namespace fs = std::filesystem;

TempGameDir::TempGameDir() : m_previous(fs::current_path())
{
    std::random_device entropy;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate = fs::temp_directory_path() / ("karben-test-" + std::to_string(entropy()));
        // A false result means the name is already taken, so the loop draws another number; other
        // errors throw.
        if (fs::create_directory(candidate)) {
            // With links resolved, path() does not depend on how the temporary directory is
            // spelled.
            m_path = fs::canonical(candidate);
            fs::current_path(m_path);
            return;
        }
    }
    throw std::runtime_error("could not create a temporary game folder");
}

TempGameDir::~TempGameDir()
{
    std::error_code ignored;
    // The folder has to be left first, since Windows does not remove a process's current
    // directory.
    fs::current_path(m_previous, ignored);
    // Read-only files left by a test do not stop this: on POSIX the folder's
    // permission is what counts.
    fs::remove_all(m_path, ignored);
}

void TempGameDir::writeFile(const fs::path& relative, std::span<const std::uint8_t> bytes) const
{
    const fs::path full = m_path / relative;
    fs::create_directories(full.parent_path());
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("could not write fixture " + full.string());
    }
}

Bytes TempGameDir::readFile(const fs::path& relative) const
{
    std::ifstream in(m_path / relative, std::ios::binary);
    if (!in) {
        throw std::runtime_error("could not read " + (m_path / relative).string());
    }
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool TempGameDir::exists(const fs::path& relative) const
{
    std::error_code ignored;
    // The link itself is examined, so a dangling symlink counts as existing.
    return fs::exists(fs::symlink_status(m_path / relative, ignored));
}

} // namespace karben::test
