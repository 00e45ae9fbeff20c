// The sound output with no device: a clock its owner moves, and the samples
// pulled on the way.
#include "platform/null_sound.h"

#include <algorithm>

namespace platform {

bool NullSoundOutput::open(int rate, int channels) {
    // Closed as close does it, without the call: an owner that overrides
    // close to watch it sees only its own calls.
    source_ = nullptr;
    open_ = false;
    if (rate <= 0 || channels <= 0 || channels > 8) return false;
    rate_ = rate;
    channels_ = channels;
    open_ = true;
    return true;
}

void NullSoundOutput::close() {
    source_ = nullptr;
    open_ = false;
}

bool NullSoundOutput::start(SoundSource* source) {
    if (!open_) return false;
    source_ = source;
    position_ = 0;
    return true;
}

void NullSoundOutput::advance(int64_t frames, std::vector<int16_t>* heard) {
    if (frames <= 0) return;
    position_ += frames;
    if (!source_) return;
    constexpr int64_t kChunk = 16384;
    std::vector<int16_t> scratch;
    while (frames > 0) {
        int n = int(std::min(frames, kChunk));
        if (heard) {
            size_t at = heard->size();
            heard->resize(at + size_t(n) * size_t(channels_));
            source_->fill(heard->data() + at, n);
        } else {
            scratch.resize(size_t(n) * size_t(channels_));
            source_->fill(scratch.data(), n);
        }
        frames -= n;
    }
}

}  // namespace platform
