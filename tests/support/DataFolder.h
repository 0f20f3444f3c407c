#pragma once

// The user's data folder, where the versions of saves are kept, moved into a
// test's own folder for the test's lifetime. On Windows the versions share
// LOCALAPPDATA with the journals (StateFolder).

#include "fileio/Versions.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace karben::test {

class DataFolder {
public:
    explicit DataFolder(const std::filesystem::path& folder)
    {
#ifndef _WIN32
        if (const char* previous = std::getenv(kVariable)) {
            m_previous = previous;
        }
        ::setenv(kVariable, folder.string().c_str(), 1);
#else
        (void)folder;
#endif
    }
    ~DataFolder()
    {
#ifndef _WIN32
        if (m_previous) {
            ::setenv(kVariable, m_previous->c_str(), 1);
        } else {
            ::unsetenv(kVariable);
        }
#endif
    }
    DataFolder(const DataFolder&) = delete;
    DataFolder& operator=(const DataFolder&) = delete;

    // Where the versions go now.
    [[nodiscard]] static std::filesystem::path versions()
    {
        return VersionsFolder();
    }

private:
    static constexpr char kVariable[] = "XDG_DATA_HOME";
    std::optional<std::string> m_previous;
};

} // namespace karben::test
