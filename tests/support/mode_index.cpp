// quillon-test-mode-index WIDTH HEIGHT: prints the index that the setting
// "mode" needs to pick the first WIDTHxHEIGHT mode of the display named by
// DISPLAY, in the list the setup dialog shows. Status 1 when there is none.
// For end-to-end scripts that start the production in a given mode.
#include <cstdio>
#include <cstdlib>

#include "gl/display_modes.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s WIDTH HEIGHT\n", argv[0]);
        return 2;
    }
    int width = std::atoi(argv[1]), height = std::atoi(argv[2]);
    GlDriver driver;
    if (collectDisplayModes(driver, platform::enumDisplayMode) != Ok) return 1;
    for (uint32_t i = 0; i < driver.modes.count(); ++i) {
        if (driver.modes[i]->width == width && driver.modes[i]->height == height) {
            std::printf("%u\n", i);
            return 0;
        }
    }
    return 1;
}
