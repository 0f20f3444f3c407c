// Linked into each test program: journals of unfinished saves and versions
// of saves go to a folder of this process's own in the build tree, from
// before main on: never to the user's own folders, nor to ones that a test
// program beside it uses.

#include "support/DataFolder.h"
#include "support/StateFolder.h"

#include <filesystem>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <process.h>
#define KARBEN_PROCESS_ID _getpid
#else
#include <unistd.h>
#define KARBEN_PROCESS_ID ::getpid
#endif

namespace {

namespace fs = std::filesystem;

// Emptied first: a process killed earlier with the same id may have left one.
fs::path FreshProcessFolder(int processId)
{
    const fs::path folder = fs::path(KARBEN_TEST_STATE_DIR) / ("process-" + std::to_string(processId));
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return folder;
}

class ProcessStateFolder {
public:
    ProcessStateFolder()
        : m_processId(KARBEN_PROCESS_ID()), m_folder(FreshProcessFolder(m_processId)), m_state(m_folder),
          m_data(m_folder / "data")
    {}
    // A child forked by a test exits through here too; only the process that
    // made the folder removes it.
    ~ProcessStateFolder()
    {
        if (KARBEN_PROCESS_ID() == m_processId) {
            std::error_code ignored;
            fs::remove_all(m_folder, ignored);
        }
    }
    ProcessStateFolder(const ProcessStateFolder&) = delete;
    ProcessStateFolder& operator=(const ProcessStateFolder&) = delete;

private:
    int m_processId;
    fs::path m_folder;
    karben::test::StateFolder m_state;
    karben::test::DataFolder m_data;
};

const ProcessStateFolder kTestStateFolder;

} // namespace
