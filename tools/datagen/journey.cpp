// The closing's flight, section by section (see tools/datagen/journey.h),
// and the camera path file that flies it.
//
// Each section is a leg: its heading (relative to the heading it starts
// with), the height of its ground under the eye and the eye's own height,
// as functions of the length flown into it. The stations are those legs
// integrated at constant speed. Where the camera looks is worked out after:
// a little ahead along the flight, tilted as its section wants, or at the
// plain's landmark while the flight circles it.
//
//   meadow   a low glide, swaying, among mushrooms; a stone gate at its end
//   gully    through the gate, a turn and a dip into a winding gully, low
//   climb    a turn out of the gully to face a long slope, climbed slowly
//            up a spine to a crest, looking up at it
//   plain    over the crest the ground falls away: the view tips down onto
//            a plain and its giant mushroom, which the flight circles on
//            its lit side before swooping down to the canyon's mouth
//   canyon   a turn into the canyon: low and fast between its walls,
//            under its bridges
//   pillars  the canyon ends high over a basin, the widest view of the
//            closing: down the long slope, and low through stone pillars
//   basin    through a great arch, a turn, and a slow rise over the basin's
//            giant mushrooms towards the sky
#include "tools/datagen/journey.h"

#include <algorithm>
#include <cstdio>

namespace datagen {

Vec3 Station::ahead() const { return plan(std::cos(heading), std::sin(heading), 0.0f); }
Vec3 Station::left() const { return plan(-std::sin(heading), std::cos(heading), 0.0f); }

const Station& Journey::at(float s) const {
    long i = std::lround(s / step);
    return stations[size_t(std::clamp(i, 0L, long(stations.size()) - 1))];
}

namespace {

float rad(float degrees) { return degrees * kPi / 180.0f; }

// A turn of angle at a constant rate over [at, at + length]: an arc.
float arc(float x, float at, float length, float angle) { return angle * clamp01((x - at) / length); }

// From one value to another over the first stretch of a leg.
float settle(float x, float from, float to, float over) { return mix(from, to, smoothstep(0.0f, over, x)); }

struct Entry {
    float heading = 0.0f, floor = 0.0f, z = 0.0f;
};

struct Leg {
    float heading = 0.0f;  // relative to the entry's
    float floor = 0.0f, z = 0.0f;
};

// The plain's two turns: right, then left around the landmark.
constexpr float kPlainStraight = 750.0f, kPlainTurn = 280.0f, kOrbitLength = 430.0f;
constexpr float kOrbitAngle = 75.0f;  // degrees, so the canyon's turn is 35
constexpr float kOrbitEnd = kPlainStraight + kPlainTurn + kOrbitLength;
constexpr float kOrbitHeight = 360.0f;  // level with the landmark's cap
// Grounds: the crest, the plain, the canyon's rise, the basin.
constexpr float kCrest = 260.0f, kPlainFloor = 110.0f, kCanyonRise = 40.0f, kBasinFloor = -10.0f;
// Ground that falls away ahead of the flight faces away from the light;
// at up to 10 degrees it still catches enough of it not to go black.
constexpr float kDescent = 0.17f;
// The flat beyond the canyon's end.
constexpr float kLedge = 150.0f;
// The turns that open a section take its first 44 units, under 3 s.
constexpr float kOpeningTurn = 44.0f;

// 0 to 1 over [from, to] at a steady slope, rounded at both ends.
float slope(float x, float from, float to) {
    float t = clamp01((x - from) / (to - from));
    return t * t * (3.0f - 2.0f * t) * 0.25f + t * 0.75f;
}

Leg legOf(Region region, float x, float length, const Entry& in) {
    Leg leg;
    const float r = x / length;
    switch (region) {
    case Region::Meadow: {
        float calm = 1.0f - smoothstep(length - 480.0f, length - 160.0f, x);  // straight through the gate
        leg.heading = rad(18.0f) * std::sin(2.0f * kPi * x / 820.0f) * calm;
        leg.floor = 6.0f * std::sin(2.0f * kPi * x / 650.0f) * (1.0f - smoothstep(length - 400.0f, length - 100.0f, x));
        leg.z = leg.floor + 20.0f;
        break;
    }
    case Region::Gully: {
        // Beyond the gate the ground drops into the gully, which winds.
        float meander = 0.5f - 0.5f * std::cos(2.0f * kPi * std::max(0.0f, x - 160.0f) / 420.0f);
        leg.heading = rad(18.0f) * smoothstep(0.0f, kOpeningTurn, x) -
                      rad(24.0f) * meander * (1.0f - smoothstep(length - 330.0f, length - 90.0f, x));
        leg.floor = in.floor - 30.0f * slope(x, 0.0f, 200.0f);
        leg.z = leg.floor + settle(x, in.z - in.floor, 14.0f, 200.0f);
        break;
    }
    case Region::Climb: {
        // Out of the gully to the right, then round to kAlong again; the
        // ground eases into a steady climb up to the crest.
        leg.heading = rad(-20.0f) * smoothstep(0.0f, kOpeningTurn, x) + (rad(20.0f) - in.heading) * smoothstep(500.0f, 1100.0f, x);
        float ramp = (r < 0.2f ? r * r / 0.4f : r - 0.1f) / 0.9f;
        leg.floor = in.floor + (kCrest - in.floor) * ramp;
        leg.z = leg.floor + settle(x, in.z - in.floor, 28.0f + 14.0f * r, 120.0f);
        break;
    }
    case Region::Plain: {
        leg.heading = arc(x, kPlainStraight, kPlainTurn, rad(-110.0f)) +
                      arc(x, kPlainStraight + kPlainTurn, kOrbitLength, rad(kOrbitAngle));
        // Over the crest the ground falls away ahead while the flight holds
        // its height, down to the plain before the turns (11 degrees), then
        // the flight glides down to circle the landmark.
        leg.floor = kCrest - (kCrest - kPlainFloor) * slope(x, 0.0f, kPlainStraight);
        leg.z = in.z + (kOrbitHeight - in.z) * smoothstep(150.0f, kPlainStraight + 100.0f, x) +
                (kPlainFloor + 11.0f - kOrbitHeight) * smoothstep(kOrbitEnd - 30.0f, length - 40.0f, x);
        break;
    }
    case Region::Canyon:
        leg.heading = -in.heading * smoothstep(0.0f, kOpeningTurn, x) + rad(8.0f) * std::sin(2.0f * kPi * x / 640.0f) *
                                                                              smoothstep(150.0f, 320.0f, x) *
                                                                              (1.0f - smoothstep(length - 320.0f, length - 140.0f, x));
        leg.floor = kPlainFloor + kCanyonRise * r;
        leg.z = leg.floor + settle(x, in.z - leg.floor, 10.0f, 60.0f);
        break;
    case Region::Pillars: {
        // Out of the canyon, the ground falls away down a long slope to the
        // basin while the flight holds its height, high over the pillars;
        // it comes down to them late, and runs low through the last.
        const float top = in.floor, down = (top - kBasinFloor) / kDescent;
        float bends = smoothstep(kLedge + down, kLedge + down + 160.0f, x) * (1.0f - smoothstep(length - 300.0f, length - 100.0f, x));
        leg.heading = rad(7.0f) * std::sin(2.0f * kPi * (x - down) / 520.0f) * bends;
        // A ledge first, where the canyon's walls end: their ends, turned
        // from the light, stay above the eye, which then climbs.
        leg.floor = top - (top - kBasinFloor) * slope(x, kLedge, kLedge + down);
        float high = in.z + 30.0f * smoothstep(kLedge, kLedge + 250.0f, x);
        leg.z = mix(high, leg.floor + 24.0f, smoothstep(length - 760.0f, length - 140.0f, x));
        break;
    }
    case Region::Basin:
        leg.heading = rad(30.0f) * smoothstep(0.0f, kOpeningTurn, x) + rad(-24.0f) * smoothstep(400.0f, 1000.0f, x);
        leg.floor = kBasinFloor;
        leg.z = in.z + (200.0f - in.z) * smoothstep(150.0f, length, x);
        break;
    }
    return leg;
}

// The gaze's tilt in degrees (up positive) in a section, at x into it;
// pathPitch is the flight's own.
float pitchOf(Region region, float x, float length, float pathPitch) {
    switch (region) {
    case Region::Meadow:
        return -9.0f;
    case Region::Gully:  // down into it past the gate, then along it
        return mix(-26.0f, -9.0f, smoothstep(120.0f, 320.0f, x));
    case Region::Climb:  // up the slope, at the crest and the sky
        return 0.55f * pathPitch + 11.0f;
    case Region::Plain:
        return 0.5f * pathPitch - 6.0f;
    case Region::Canyon:
        return -5.0f;
    case Region::Pillars:  // down the slope from the edge, then level as it comes down
        return mix(mix(-28.0f, -18.0f, smoothstep(60.0f, 300.0f, x)), -8.0f, smoothstep(length - 700.0f, length - 300.0f, x));
    case Region::Basin:
        return -10.0f + 22.0f * smoothstep(100.0f, length, x);
    }
    return 0.0f;
}

}  // namespace

Journey closingJourney() {
    Journey j;
    const JourneyFlight flight = closingFlight();
    const float total = kSpeed * float(flight.end - flight.start);
    const size_t count = size_t(std::lround(total / 4.0f));
    j.step = total / float(count);
    for (size_t k = 0; k < kClosingSections.size(); ++k) j.sectionS[k] = kSpeed * float(closingSectionStart(k) - flight.start);
    j.sectionS.back() = total;
    // The meadow's leg starts with the flight, before its music.
    auto legStart = [&](size_t k) { return k == 0 ? 0.0f : j.sectionS[k]; };
    auto sectionAt = [&](float s) {
        size_t k = 0;
        while (k + 1 < kClosingSections.size() && s >= j.sectionS[k + 1]) ++k;
        return k;
    };

    // Integration in eighths of a station: each small step is exactly its
    // length long, part climb and the rest in plan.
    const int fine = 8;
    const float h = j.step / float(fine);
    Entry entry;
    size_t section = 0;
    float heading = 0.0f, a = 0.0f, c = 0.0f;
    Leg leg = legOf(kClosingSections[0].region, 0.0f, j.sectionS[1], entry);
    float z = leg.z;
    std::vector<float> headings;  // every small step
    bool landmarkPlaced = false;
    for (size_t i = 0; i <= count * fine; ++i) {
        const float s = float(i) * h;
        size_t k = sectionAt(s);
        if (k != section) {
            entry = {heading, leg.floor, z};
            section = k;
        }
        const float x = s - legStart(k), length = j.sectionS[k + 1] - legStart(k);
        leg = legOf(kClosingSections[k].region, x, length, entry);
        if (i > 0) {
            float dz = std::clamp(leg.z - z, -0.95f * h, 0.95f * h);
            float across = std::sqrt(h * h - dz * dz);
            a += across * std::cos(heading);
            c += across * std::sin(heading);
            z += dz;
        }
        heading = entry.heading + leg.heading;
        headings.push_back(heading);
        if (i % fine == 0) {
            Station st;
            st.eye = plan(a, c, z);
            st.heading = heading;
            st.floor = leg.floor;
            st.s = s;
            st.section = int(k);
            j.stations.push_back(st);
        }
        // The landmark stands at the centre of the plain's left turn.
        if (kClosingSections[k].region == Region::Plain && !landmarkPlaced && x >= kPlainStraight + kPlainTurn) {
            landmarkPlaced = true;
            float radius = kOrbitLength / rad(kOrbitAngle);
            j.landmark = plan(a - radius * std::sin(heading), c + radius * std::cos(heading), kPlainFloor);
        }
    }

    // Where the camera looks. The flight's heading a little ahead (it looks
    // where it is going), tilted as the section wants; in the plain at the
    // landmark. At a section's start the two sections' gazes cross over
    // within a second either side, so the change lands on the music's.
    const float lead = 20.0f, crossOver = 16.0f;
    const size_t fineCount = headings.size();
    auto headingAt = [&](float s) {
        float sum = 0.0f;
        int n = 0;
        for (float d = -10.0f; d <= 10.0f; d += 2.0f, ++n)
            sum += headings[std::min(fineCount - 1, size_t(std::max(0.0f, (s + d) / h)))];
        return sum / float(n);
    };
    auto pathPitch = [&](size_t i) {
        const Station& p = j.stations[i == 0 ? 0 : i - 1];
        const Station& q = j.stations[std::min(i + 1, j.stations.size() - 1)];
        Vec3 d = q.eye - p.eye;
        return std::atan2(d.z, std::sqrt(d.x * d.x + d.y * d.y)) * 180.0f / kPi;
    };
    const Vec3 landmarkAim = j.landmark + Vec3{0.0f, 0.0f, 150.0f};
    auto gaze = [&](size_t k, size_t i) {
        const Station& st = j.stations[i];
        const float x = st.s - legStart(k), length = j.sectionS[k + 1] - legStart(k);
        const float pitch = rad(pitchOf(kClosingSections[k].region, x, length, pathPitch(i)));
        const float towards = headingAt(st.s + lead);
        Vec3 ahead = plan(std::cos(pitch) * std::cos(towards), std::cos(pitch) * std::sin(towards), std::sin(pitch));
        if (kClosingSections[k].region != Region::Plain) return ahead;
        Vec3 atLandmark = normalize(landmarkAim - st.eye);
        const float away = smoothstep(kOrbitEnd, length, x);  // and on to the canyon
        return normalize(ahead * away + atLandmark * (1.0f - away));
    };
    for (size_t i = 0; i < j.stations.size(); ++i) {
        Station& st = j.stations[i];
        // Between the sections either side of the nearest change.
        size_t next = 1;
        for (size_t k = 2; k < kClosingSections.size(); ++k)
            if (std::fabs(st.s - j.sectionS[k]) < std::fabs(st.s - j.sectionS[next])) next = k;
        float into = smoothstep(-crossOver, crossOver, st.s - j.sectionS[next]);
        st.look = normalize(gaze(next - 1, i) * (1.0f - into) + gaze(next, i) * into);
    }
    return j;
}

// The target path: the point looked at from station i is eye + look * r,
// and r, free along the line of sight, is chosen station by station so
// that every step of the target path is equally long: the camera takes the
// target path by length too, and finds each target at its station's time.
// r swings between near and far to take up the length; the view does not
// change with it.
std::vector<std::vector<Vec3>> journeyPaths(const Journey& journey) {
    const std::vector<Station>& st = journey.stations;
    const float nearest = 60.0f, farthest = 260.0f;
    for (float stride = 8.0f;; stride *= 1.25f) {
        std::vector<Vec3> eyes, targets;
        float r = nearest;
        bool outwards = true, ok = true;
        for (size_t i = 0; i < st.size() && ok; ++i) {
            eyes.push_back(st[i].eye);
            if (i == 0) {
                targets.push_back(st[i].eye + st[i].look * r);
                continue;
            }
            // |eye + look * r - previous target| = stride, for r.
            Vec3 from = st[i].eye - targets.back();
            float b = dot(from, st[i].look), rest = dot(from, from) - stride * stride;
            float disc = b * b - rest;
            if (disc < 0.0f) {
                ok = false;
                break;
            }
            float out = -b + std::sqrt(disc), in = -b - std::sqrt(disc);
            if (outwards && out > farthest) outwards = false;
            if (!outwards && in < nearest) outwards = true;
            r = outwards ? out : in;
            ok = r >= 1.0f;
            targets.push_back(st[i].eye + st[i].look * r);
        }
        if (ok) return {eyes, targets};
    }
}

}  // namespace datagen
