// make_demo_game FOLDER: writes the demo game folder that script/run opens.

#include "tools/DemoGame.h"

#include <iostream>

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::cerr << "usage: make_demo_game FOLDER\n";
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
