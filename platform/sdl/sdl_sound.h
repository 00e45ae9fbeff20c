// The SDL audio device as a platform::SoundOutput (platform/sdl/sdl_sound.cpp).
#pragma once
#include "platform/sound.h"

namespace platform {

// The one SDL device output of the process, made on first use.
SoundOutput& sdlSoundOutput();

}  // namespace platform
