// The closing's sections: the music plays them one after the other from
// the closing's first part, and the mushroom world lays out one region per
// section along the camera's journey, so that the camera reaches each
// region's gate, crest or edge exactly when the music changes. This table
// is the one home of their lengths; music.cpp, scenes.cpp and the tests ask
// it for the times.
//
// Times come from the authored script (tools/datagen/authored_script.h):
// the music of the closing
// starts with part kClosingMusicPart, and the camera that flies the
// journey is the one the last part creating it with kJourneyPath starts.
#pragma once
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "tools/datagen/authored_script.h"

namespace datagen {

// 100 beats a minute, four to the bar.
inline constexpr double kClosingBeat = 0.6;
inline constexpr double kClosingBar = 4 * kClosingBeat;
inline constexpr int32_t kClosingMusicPart = 30;
inline constexpr char kJourneyPath[] = "camera_line_droit2.spl";

enum class Region : uint8_t { Meadow, Gully, Climb, Plain, Canyon, Pillars, Basin };

struct ClosingSection {
    Region region;
    const char* name;
    int bars;  // the last section is cut short by the production's end
};

inline constexpr std::array<ClosingSection, 7> kClosingSections{{
    {Region::Meadow, "meadow", 46},
    {Region::Gully, "gully", 47},
    {Region::Climb, "climb", 44},
    {Region::Plain, "plain", 47},
    {Region::Canyon, "canyon", 47},
    {Region::Pillars, "pillars", 44},
    {Region::Basin, "basin", 40},
}};

// The section whose first beat carries the closing's loudest hit, and the
// window its biggest view.
inline constexpr size_t kClimaxSection = 5;

// A part's start as the script's table has it, rounded to the millisecond:
// the decimal times the parts were written with.
inline double scriptSeconds(int32_t part) {
    return std::round(double(authoredScript().partTime(part)) * 1000.0) / 1000.0;
}

// Where section i starts, in seconds of the production.
inline double closingSectionStart(size_t i) {
    int bars = 0;
    for (size_t k = 0; k < i && k < kClosingSections.size(); ++k) bars += kClosingSections[k].bars;
    return scriptSeconds(kClosingMusicPart) + bars * kClosingBar;
}

// The layer time of the journey's camera in the closing: it flies the
// whole path between these two times (a progress layer from its part to
// its end part).
struct JourneyFlight {
    double start = 0.0, end = 0.0;
};
inline JourneyFlight closingFlight() {
    JourneyFlight flight;
    for (const ScriptPart& part : authoredScript().parts)
        for (const ScriptStep& step : part.steps)
            if (step.kind == ScriptStep::Kind::Effect && step.layer == LayerKind::Progress && !step.hasRect &&
                sameName(step.effect, "set_camera") && step.parameters.find(kJourneyPath) != std::string::npos)
                flight = {scriptSeconds(part.part), scriptSeconds(part.endPart)};
    return flight;
}

}  // namespace datagen
