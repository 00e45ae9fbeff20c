// The capture's sound output: the frame clock and the samples pulled on it.
#include "tools/capture/capture_sound.h"

#include <cmath>

int64_t CaptureSoundOutput::framePosition(int64_t i) const {
    // Rounded once from the exact time, so positions never drift apart
    // from the frames however long the capture runs.
    return int64_t(std::llround((from_ + double(i) / fps_) * lastRate()));
}

bool CaptureSoundOutput::start(platform::SoundSource* source) {
    if (!NullSoundOutput::start(source)) return false;
    // The music before the capture's first frame is decoded and dropped, so
    // the samples that follow are the ones a player hears at that time.
    advance(framePosition(0), nullptr);
    return true;
}

void CaptureSoundOutput::advanceToFrame(int64_t i, std::vector<int16_t>& heard) {
    int64_t target = framePosition(i);
    int64_t now = int64_t(playedFrames());
    if (target > now) advance(target - now, &heard);
}
