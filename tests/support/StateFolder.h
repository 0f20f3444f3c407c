#pragma once

// The user's state folder, where an unfinished save keeps its journal, moved
// into a test's own folder for the test's lifetime.

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace karben::test {

class StateFolder {
public:
    explicit StateFolder(const std::filesystem::path& folder)
    {
        if (const char* previous = std::getenv(kVariable)) {
            m_previous = previous;
        }
        set(folder.string().c_str());
    }
    ~StateFolder()
    {
        if (m_previous) {
            set(m_previous->c_str());
        } else {
#ifdef _WIN32
            _putenv_s(kVariable, "");
#else
            ::unsetenv(kVariable);
#endif
        }
    }
    StateFolder(const StateFolder&) = delete;
    StateFolder& operator=(const StateFolder&) = delete;

    // Where the journals go: the program's own folder inside the state folder.
    [[nodiscard]] static std::filesystem::path journals(const std::filesystem::path& folder)
    {
        return folder / "karben";
    }

private:
#ifdef _WIN32
    static constexpr char kVariable[] = "LOCALAPPDATA";
    static void set(const char* value)
    {
        _putenv_s(kVariable, value);
    }
#else
    static constexpr char kVariable[] = "XDG_STATE_HOME";
    static void set(const char* value)
    {
        ::setenv(kVariable, value, 1);
    }
#endif
    std::optional<std::string> m_previous;
};

} // namespace karben::test
