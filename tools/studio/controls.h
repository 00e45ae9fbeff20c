// StudioControls: what the studio's keys do, kept apart from the window and
// the production so that it can be driven by stand-in key messages.
//
// It holds the studio's switches (paused, looping, overlay) and turns a key
// press at music time `now` into an action: a jump to another time (Left
// and Right one second, ten with Shift; Page Up and Page Down the previous
// and next part's start; Home the beginning), a pause or resume (Space),
// a reload (R), quitting (Escape), or only a switch flipped (Tab, L).
// Jumps stay between 0 and just before the production's end. A loop holds
// the part under the time it was switched on at, and follows every jump to
// the part the jump lands in.
#pragma once
#include <vector>

#include "platform/window.h"

struct StudioAction {
    enum class Kind { None, Quit, Jump, Pause, Resume, Reload };
    Kind kind = Kind::None;
    double to = 0.0;  // Jump: where to, seconds
};

// The picture's size in a window: the largest of aspectWidth:aspectHeight
// that fits, the rest of the window left to bars.
struct PictureSize {
    int width = 0, height = 0;
};
PictureSize fitPicture(int windowWidth, int windowHeight, int aspectWidth, int aspectHeight);

class StudioControls {
public:
    // partStarts: the times parts start at, any order, repeats allowed;
    // end: the production's last moment (a jump goes no further than just
    // before it).
    StudioControls(std::vector<double> partStarts, double end);

    // The parts as the script now has them. A loop holds the part at the
    // same place in the table as before, wherever it now starts.
    void setParts(std::vector<double> partStarts, double end);

    StudioAction onKey(const platform::Message& message, double now);
    // Called every frame: the jump back to the loop's start once the loop's
    // end is reached, else None.
    StudioAction onFrame(double now) const;

    // The start of the part playing at now (0 before the first).
    double partStartAt(double now) const;
    // The start of the part after the one playing at now, or the end.
    double nextPartStart(double now) const;

    bool paused = false;
    bool overlay = false;
    bool looping = false;
    double loopStart = 0.0, loopEnd = 0.0;

private:
    StudioAction jump(double to);
    void loopAround(double t);

    std::vector<double> starts_;  // sorted, distinct
    double end_ = 0.0;
};
