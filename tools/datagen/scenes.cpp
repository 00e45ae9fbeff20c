// The two 3DS scenes and the two camera path files.
//
// Both scenes are laid out along the journey (tools/datagen/journey.h),
// which camera_line_droit2.spl's eye follows: the closing flies it in
// 755.6 s over the mushroom world (tools/datagen/mushroom_world.cpp), part
// 1 races it in 20 s through the star scene's stars and donuts.
// camera_line_invert2.spl circles the star scene's great star on its lit
// side. The eye keeps clear of everything in both scenes, and
// checkClosedAndOutward verifies every part of both before anything is
// written.
#include <algorithm>
#include <charconv>
#include <cstdio>

#include "tools/datagen/journey.h"

namespace datagen {

namespace {

// ---------------------------------------------------------------------------
// The star scene: stars and donuts floating along the journey, off the
// eye's way, and a great star framed by a ring of donuts beside it, which
// camera_line_invert2.spl circles on its lit side.

const float kHeroS = 1500.0f, kHeroSide = 950.0f;

Vec3 heroCentre(const Journey& journey) {
    const Station& st = journey.at(kHeroS);
    return st.eye + st.left() * kHeroSide + Vec3{0.0f, 0.0f, 40.0f};
}

Mesh starScene(const Journey& journey, const std::vector<Vec3>& eyePath) {
    Mesh m;
    Vec3 hero = heroCentre(journey);
    // Turned a little away from the light, so that its facets are lit
    // unevenly and it reads as a solid even when the zoom fills the view.
    Vec3 flat = normalize({kLight.x, kLight.y, 0.0f});
    addStar(m, hero, frameFromAxis(kLight + Vec3{-flat.y, flat.x, 0.5f} * 0.7f), 130.0f, 55.0f, 62.0f);
    Frame ring = frameFromAxis(kLight);
    for (int i = 0; i < 8; ++i) {
        float a = 2.0f * kPi * float(i) / 8.0f;
        Vec3 centre = hero + ring.apply({240.0f * std::cos(a), 240.0f * std::sin(a), -30.0f});
        Vec3 axis = kLight + ring.apply({std::cos(a + 0.7f), std::sin(a + 0.7f), 0.0f}) * 0.8f;
        addTorus(m, centre, frameFromAxis(axis), 38.0f, 13.0f, 24, 12);
    }
    // Along the journey, alternately left and right, none nearer the eye's
    // path than 45 units plus its own size: about six a second in part 1.
    Rng rng(5005);
    int side = 1;
    for (float u = 150.0f; u < journey.sectionS.back() - 50.0f; u += rng.range(90.0f, 140.0f)) {
        bool donut = rng.uniform() < 0.6f;
        float size = donut ? rng.range(26.0f, 38.0f) : rng.range(38.0f, 58.0f);
        float reach = donut ? size * 1.35f : size;
        Vec3 centre;
        bool clear = false;
        for (int attempt = 0; attempt < 8 && !clear; ++attempt) {
            const Station& st = journey.at(u);
            centre = st.eye + st.left() * (float(side) * rng.range(100.0f, 240.0f)) + Vec3{0.0f, 0.0f, rng.range(-110.0f, 50.0f)};
            clear = true;
            for (const Vec3& e : eyePath)
                if (length(e - centre) < reach + 45.0f) clear = false;
        }
        side = -side;
        if (!clear) continue;
        Vec3 facing = normalize(kLight + Vec3{rng.bipolar(), rng.bipolar(), rng.bipolar()} * 0.6f);
        if (donut)
            addTorus(m, centre, frameFromAxis(facing), size, size * 0.35f, 16, 8);
        else
            addStar(m, centre, frameFromAxis(facing), size, size * 0.42f, size * 0.3f);
    }
    return m;
}

// ---------------------------------------------------------------------------
// Camera paths, text form: the path count, then per path its point count and
// points, one per line.

using Paths = std::vector<std::vector<Vec3>>;

bool writeSpl(const std::string& path, const Paths& paths) {
    // Numbers with a dot whatever the locale: "%.3f" by std::to_chars.
    auto put = [](std::string& out, float value, char after) {
        char text[64];
        out.append(text, std::to_chars(text, text + sizeof text, double(value), std::chars_format::fixed, 3).ptr);
        out += after;
    };
    std::string out = std::to_string(paths.size()) + "\n";
    for (const auto& p : paths) {
        out += std::to_string(p.size()) + "\n";
        for (const Vec3& v : p) {
            put(out, v.x, ' ');
            put(out, v.y, ' ');
            put(out, v.z, '\n');
        }
    }
    return writeBytes(path, std::vector<uint8_t>(out.begin(), out.end()));
}

// Around the great star on its lit side: from 55 degrees to one side of the
// light's direction to 55 degrees to the other, rising and falling, while
// the point looked at circles the star's rim, between its notches and its
// tips. The zoom tracks narrow this camera's view to a tenth of its width:
// from this far off, and looking at the rim rather than the middle, the
// narrowest view still holds a tip or an edge against the sky instead of
// one facet filling the frame.
Paths heroPaths(const Journey& journey) {
    Vec3 hero = heroCentre(journey);
    Vec3 flat = normalize({kLight.x, kLight.y, 0.0f}), side = {-flat.y, flat.x, 0.0f};
    const int n = 240;
    std::vector<Vec3> eyes, targets;
    for (int i = 0; i < n; ++i) {
        float s = float(i) / float(n - 1);
        float az = (-55.0f + 110.0f * s) * kPi / 180.0f;
        float el = (24.0f + 14.0f * std::sin(2.0f * kPi * s)) * kPi / 180.0f;
        float r = 560.0f - 60.0f * std::sin(kPi * s);
        Vec3 dir = (flat * std::cos(az) + side * std::sin(az)) * std::cos(el) + Vec3{0, 0, std::sin(el)};
        eyes.push_back(hero + dir * r);
        float a = 2.0f * kPi * 3.0f * s;
        targets.push_back(hero + side * (85.0f * std::cos(a)) + Vec3{0, 0, 85.0f * std::sin(a)});
    }
    return {eyes, targets};
}

}  // namespace

bool generateScenes(const std::string& dir) {
    bool ok = true;
    Journey journey = closingJourney();
    std::vector<std::vector<Vec3>> paths = journeyPaths(journey);
    Mesh star = starScene(journey, paths[0]);
    if (checkClosedAndOutward(star, "the star scene"))
        ok = write3ds(dir + "/etoile-donuts/etoile-donuts.3ds", star, "etoile", "chrome", {0.9f, 0.9f, 1.0f}) && ok;
    else
        ok = false;
    Mesh world = mushroomWorld(journey);
    if (checkClosedAndOutward(world, "the mushroom world"))
        ok = write3ds(dir + "/champi/champiworld.3ds", world, "champiworld", "moss", {0.2f, 0.9f, 0.2f}) && ok;
    else
        ok = false;
    ok = writeSpl(dir + "/etoile-donuts/camera_line_droit2.spl", paths) && ok;
    ok = writeSpl(dir + "/etoile-donuts/camera_line_invert2.spl", heroPaths(journey)) && ok;
    return ok;
}

}  // namespace datagen
