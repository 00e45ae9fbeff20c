// The choice of sound output, made here once for the process: the output
// last set, else the SDL audio device (platform/sdl/sdl_sound.h).
#include "platform/sdl/sdl_sound.h"
#include "platform/sound.h"

namespace platform {

namespace {

SoundOutput* selected = nullptr;

}  // namespace

SoundOutput* soundOutput() { return selected ? selected : &sdlSoundOutput(); }

void setSoundOutput(SoundOutput* output) { selected = output; }

}  // namespace platform
