// The studio's keys as actions on the music time.
#include "tools/studio/controls.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace {
// How far before the end a jump may land: the end itself would finish the
// production rather than show it.
constexpr double kEndMargin = 0.05;
}  // namespace

StudioControls::StudioControls(std::vector<double> partStarts, double end) { setParts(std::move(partStarts), end); }

void StudioControls::setParts(std::vector<double> partStarts, double end) {
    const size_t place = size_t(std::lower_bound(starts_.begin(), starts_.end(), loopStart) - starts_.begin());
    starts_ = std::move(partStarts);
    std::sort(starts_.begin(), starts_.end());
    starts_.erase(std::unique(starts_.begin(), starts_.end()), starts_.end());
    end_ = end;
    if (!looping) return;
    if (place < starts_.size()) loopAround(starts_[place]);
    else looping = false;  // the part it held is gone
}

double StudioControls::partStartAt(double now) const {
    auto it = std::upper_bound(starts_.begin(), starts_.end(), now);
    return it == starts_.begin() ? 0.0 : *(it - 1);
}

double StudioControls::nextPartStart(double now) const {
    auto it = std::upper_bound(starts_.begin(), starts_.end(), now);
    return it == starts_.end() ? end_ : std::min(*it, end_);
}

void StudioControls::loopAround(double t) {
    loopStart = partStartAt(t);
    loopEnd = nextPartStart(t);
}

StudioAction StudioControls::jump(double to) {
    to = std::clamp(to, 0.0, std::max(0.0, end_ - kEndMargin));
    if (looping) loopAround(to);
    return StudioAction{StudioAction::Kind::Jump, to};
}

StudioAction StudioControls::onKey(const platform::Message& message, double now) {
    using platform::Key;
    if (message.kind != platform::MessageKind::KeyDown) return {};
    const double step = message.shift ? 10.0 : 1.0;
    switch (message.key) {
        case Key::Escape: return StudioAction{StudioAction::Kind::Quit};
        case Key::Left: return jump(now - step);
        case Key::Right: return jump(now + step);
        case Key::Home: return jump(0.0);
        case Key::PageUp: {
            // The part before the one playing; from the first, its start.
            const double current = partStartAt(now);
            return jump(current > 0.0 ? partStartAt(std::nextafter(current, 0.0)) : 0.0);
        }
        case Key::PageDown: return jump(nextPartStart(now));
        default: break;
    }
    if (message.repeat) return {};  // a held switch key does not flicker
    switch (message.key) {
        case Key::Space:
            paused = !paused;
            return StudioAction{paused ? StudioAction::Kind::Pause : StudioAction::Kind::Resume};
        case Key::Tab: overlay = !overlay; return {};
        case Key::L:
            looping = !looping;
            if (looping) loopAround(now);
            return {};
        case Key::R: return StudioAction{StudioAction::Kind::Reload};
        default: return {};
    }
}

StudioAction StudioControls::onFrame(double now) const {
    if (looping && now >= loopEnd && loopEnd > loopStart) return StudioAction{StudioAction::Kind::Jump, loopStart};
    return {};
}

PictureSize fitPicture(int windowWidth, int windowHeight, int aspectWidth, int aspectHeight) {
    if (windowWidth <= 0 || windowHeight <= 0 || aspectWidth <= 0 || aspectHeight <= 0) return {};
    // The width the whole height allows, else the height the whole width allows.
    const int64_t across = int64_t(windowHeight) * aspectWidth / aspectHeight;
    if (across <= windowWidth) return {int(std::max<int64_t>(across, 1)), windowHeight};
    const int64_t down = int64_t(windowWidth) * aspectHeight / aspectWidth;
    return {windowWidth, int(std::max<int64_t>(down, 1))};
}
