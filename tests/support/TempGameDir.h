#pragma once

#include "support/SaveBytes.h"

#include <filesystem>

namespace karben::test {

// A fresh, empty game folder for one test. It becomes the current directory,
// since the library opens "Save.001" and "data\item.itm" relative to it; the
// previous directory is restored and the folder removed afterwards.
class TempGameDir {
public:
    TempGameDir();
    ~TempGameDir();
    TempGameDir(const TempGameDir&) = delete;
    TempGameDir& operator=(const TempGameDir&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return m_path; }

    // `relative` uses "/" (a real path under the folder); parents are created.
    void writeFile(const std::filesystem::path& relative, std::span<const std::uint8_t> bytes) const;
    [[nodiscard]] Bytes readFile(const std::filesystem::path& relative) const;
    [[nodiscard]] bool exists(const std::filesystem::path& relative) const;

private:
    std::filesystem::path m_previous;
    std::filesystem::path m_path;
};

} // namespace karben::test
