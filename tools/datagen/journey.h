// The journey: the flight that camera_line_droit2.spl's eye makes through
// both scenes (the closing takes it over the mushroom world, part 1 races
// it through the star scene), section by section as the closing's music
// plays them (closing.h), and the mushroom world laid out along it.
//
// The camera moves at constant speed along its path (the spline is
// evaluated by length), so the journey is built by length too: a station
// every few units, each section as long as its music lasts at kSpeed.
// Each section flies its own way through its own region, and each region
// begins with something the window shows: a gate, a turn, a crest, a cliff.
//
// The mesh effect lights the world with one light, shining from
// (100, 50, 50), and nothing else: a face turned from it is black. The
// journey heads away from it (kAlong) and never looks into it, and the
// shapes beside the way face back along it, so what the camera sees is
// what the light sees.
#pragma once
#include <array>
#include <vector>

#include "tools/datagen/closing.h"
#include "tools/datagen/scene_mesh.h"

namespace datagen {

// The mesh effect's light, shining from (100, 50, 50); kAlong, away from
// it in plan; kAcross, to kAlong's left (kAlong x kAcross = +z).
inline constexpr Vec3 kLight{0.81649658f, 0.40824829f, 0.40824829f};
inline constexpr Vec3 kAlong{-0.89442719f, -0.44721360f, 0.0f};
inline constexpr Vec3 kAcross{0.44721360f, -0.89442719f, 0.0f};
// Plan coordinates: a along kAlong, c along kAcross, z up.
inline Vec3 plan(float a, float c, float z) { return kAlong * a + kAcross * c + Vec3{0.0f, 0.0f, z}; }

// Units a second along the camera's path in the closing.
constexpr float kSpeed = 16.0f;

struct Station {
    Vec3 eye;
    Vec3 look;      // unit: where the camera looks
    float heading;  // of the flight in plan, radians from kAlong, positive to the left
    float floor;    // the height of its region's ground under the eye
    float s;        // length flown from the journey's start
    int section;    // in kClosingSections
    // Horizontal units ahead and to the left of the flight.
    Vec3 ahead() const;
    Vec3 left() const;
};

struct Journey {
    float step = 0.0f;  // length between stations
    std::vector<Station> stations;
    // Where each section starts, and last the journey's end.
    std::array<float, kClosingSections.size() + 1> sectionS{};
    Vec3 landmark;  // the plain's giant mushroom, which the camera circles
    const Station& at(float s) const;  // the station nearest s
};

Journey closingJourney();

// camera_line_droit2.spl: the eye's path and the path of the point looked
// at, both at constant speed, so that the camera, which takes both at the
// same fraction of their lengths, looks where each station looks.
std::vector<std::vector<Vec3>> journeyPaths(const Journey& journey);

// The mushroom world (mushroom_world.cpp), laid out along the journey.
Mesh mushroomWorld(const Journey& journey);

}  // namespace datagen
