// velk-gamegen <folder>: writes the demo game into <folder>.
#include "tools/gamegen/game_folder.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: velk-gamegen <folder>\n");
        return 2;
    }
    // Bad arguments exit with 2 and any std::exception with 1, its text on stderr, so a calling
    // script can tell misuse from a failed write.
    try {
        velk::gamegen::writeDemoGame(argv[1]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "velk-gamegen: %s\n", error.what());
        return 1;
    }
    std::printf("demo game written to %s\n", argv[1]);
    return 0;
}
