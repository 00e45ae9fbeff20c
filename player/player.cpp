// The player's demo and OpenGL driver, from registration to unregistration
// (player/player.h).
#include "player/player.h"

#include "demo/demo.h"
#include "gl/gl_driver.h"
#include "kernel/os.h"

namespace {
Demo* demo = nullptr;
GlDriver* glDriver = nullptr;
}  // namespace

ErrorCode registerApplication(Os& os) {
    demo = new Demo;
    os.addApp(demo);
    glDriver = new GlDriver;
    os.addDriver(glDriver);
    os.addPage(glDriver);
    return Ok;
}

void unregisterApplication(Os& os) {
    os.removeApp(demo);
    delete demo;
    demo = nullptr;
    os.removeDriver(glDriver);
    delete glDriver;
    glDriver = nullptr;
}
