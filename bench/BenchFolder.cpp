#include "BenchFolder.h"

#include "SyntheticSave.h"
#include "savedata/SaveFormat.h"
#include "savedata/SaveSlot.h"
#include "tools/DemoGame.h"

#include <cstdlib>
#include <stdexcept>

namespace karben::bench {

namespace fs = std::filesystem;

std::string CoreStepFile(std::size_t sizeIndex)
{
    return std::string("core-") + kCoreSizes.at(sizeIndex).label + ".sav";
}

std::string CorePlainFile(std::size_t sizeIndex)
{
    return std::string("core-") + kCoreSizes.at(sizeIndex).label + ".plain";
}

void PrepareBenchFolder(const fs::path& folder)
{
#ifndef _WIN32
    // The versions the measured saves keep stay here, never in the user's data folder.
    ::setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
#endif
    // Counting instructions under valgrind, the files a run before made are
    // used as they are: making them again would take minutes there.
    if (std::getenv("KARBEN_BENCH_KEEP_DATA") != nullptr && fs::exists(folder / CorePlainFile(kCoreSizes.size() - 1))) {
        fs::current_path(folder);
        return;
    }
    // The demo generator's item table; its slots are replaced below.
    if (const Status demo = demo::WriteDemoGame(folder); !demo) {
        throw std::runtime_error(demo.message);
    }
    for (std::size_t k = 0; k < kWindowRows.size(); ++k) {
        const SaveGame game = MakeSave({kWindowRows[k], 5, 2});
        WriteBytes(folder / SlotFileName(static_cast<int>(k) + 1), SerializeSaveGame(game));
    }
    for (std::size_t k = 0; k < kCoreSizes.size(); ++k) {
        const std::vector<std::uint8_t> bytes = SerializeSaveGame(MakeSave(ShapeOfAbout(kCoreSizes[k].bytes)));
        WriteBytes(folder / CoreStepFile(k), bytes);
        WriteBytes(folder / CorePlainFile(k), bytes);
    }
    fs::current_path(folder);
}

} // namespace karben::bench
