// make_demo_game FOLDER: writes the demo game folder that script/run opens.

#include "tools/DemoGame.h"

#include <iostream>
#include <string_view>

namespace {

constexpr char kUsage[] = "usage: make_demo_game FOLDER\n"
                          "Writes an invented game folder (data\\item.itm and the slots Save.001, Save.002,\n"
                          "Save.003 and Save.005) into FOLDER, replacing earlier demo files there.\n";

} // namespace

int main(int argc, char* argv[])
{
    if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
        std::cout << kUsage;
        return 0;
    }
    // Any other option is a mistake, not a folder to make.
    if (argc != 2 || (argv[1][0] == '-' && argv[1][1] != '\0')) {
        std::cerr << kUsage;
        return 2;
    }
    const karben::Status written = karben::demo::WriteDemoGame(argv[1]);
    if (!written) {
        std::cerr << written.message << '\n';
        return 1;
    }
    std::cout << "demo game folder: " << argv[1] << '\n';
    return 0;
}
