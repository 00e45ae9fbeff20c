// The effects that draw geometry:
//
//   "Kel_trans"   SquareGridEffect    12 x 8 translucent squares, five layers deep, each spinning
//   "Kel_champi"  SpinningCardEffect  a black backdrop with a white grid and a spinning, tumbling card
//   "fx_cubes"    CubeTunnelEffect    twenty solid cubes, each further and turned further, added on
//   "fx_lines"    LineFanEffect       a hundred additive triangles fanned around the origin
//
// The grid's spin angle and the card's two counters are shared by every
// instance of their type in a production (its ProductionState). They move with the
// music time any instance's layer is live (elapse), at the pace of the
// reference display's 120 renders a second (fx/pace.h): 2.4 degrees of
// spin, one count of the card's cycle, per render's worth of time. Rotations
// about a zero axis leave the geometry unrotated, and so does a look-at
// whose eye meets its target.
#pragma once
#include <cstdint>

#include "fx/effect.h"
#include "modules/vector3.h"

// A solid cube of the given edge centred at the origin: six quads with their
// face normals, counter-clockwise seen from outside.
void drawSolidCube(float edge);

class SquareGridEffect : public Effect {
public:
    SquareGridEffect();
    ErrorCode init(const char* parameters) override;  // "%f %f %x": speed x, speed y, colour
    // Any id moves the grid's squares apart by value; the script calls it spread.
    static constexpr int32_t kSpreadParam = 0;
    static constexpr EffectParameter kParameters[] = {{"spread", kSpreadParam}};
    void setParam(int32_t id, float value) override;
    void render(float t) override;                    // t ignored
    void elapse(double seconds) override;             // turns the shared spin

    static constexpr int kColumns = 12;
    static constexpr int kRows = 8;
    // The shared spin in degrees (0 to 360) after the music seconds any grid
    // of the production was shown (ProductionState::gridSpinSeconds): 288 a
    // second. A render turns its 480 squares from 2.4 degrees before it,
    // 0.005 further each, as the reference display's render did.
    double spinAngle() const;

    Vector3 points[kColumns * kRows];  // [column * 8 + row]
    float speedX = 0.0f, speedY = 0.0f;
    uint32_t colour = 0;  // AARRGGBB

private:
    void fillGrid();
};

class SpinningCardEffect : public Effect {
public:
    ErrorCode init(const char* parameters) override;  // the whole string is the picture path
    void setParam(int32_t id, float value) override;  // ignored
    void render(float t) override;                    // t: seconds since the layer's start
    void elapse(double seconds) override;             // moves the shared counters
    // Its black backdrop fills the viewport wherever the depth is as cleared.
    Footprint footprint() const override { return {Footprint::Kind::CoversOverClearedDepth}; }

    // The shared cycle of 861 renders: 500 spinning (the frame counter n
    // counting up), then 361 tumbling (the tumble counter c from -180 to
    // 180), counted in renders' worth of music time any card of the
    // production was shown (ProductionState::cardRenders).
    static constexpr double kSpinRenders = 500.0;
    static constexpr double kCycleRenders = 861.0;
    struct Counters {
        bool tumbling = false;
        float tumble = -180.0f;  // c
    };
    // The counters a render reads after renders of time: those of the
    // reference display's render that ended there.
    static Counters counters(double renders);

    uint32_t texture = 0;

    // The card's texels are added as they are; on, they are modulated by
    // opaque white and scaled by alpha 1 first, for comparing the two.
    static bool modulateByWhite;
};

class CubeTunnelEffect : public Effect {
public:
    ErrorCode init(const char* parameters) override;  // ignores the string
    void setParam(int32_t id, float value) override;  // ignored
    void render(float t) override;                    // t: seconds

    struct Turn {
        float angle;  // degrees
        float axisX;  // the axis is (axisX, 0, 0); 0 means no turn
    };
    // The turn of cube i (0 to 19) at time t, on top of the turns before it.
    static Turn turnOf(float t, int i);

    // Off by default: the cubes whose colour adds nothing are left out (the
    // picture is the same either way; on draws them all, to show that).
    static bool drawEveryCube;
};

class LineFanEffect : public Effect {
public:
    // Sets the clear colour, a 90 degree projection and the identity
    // modelview, and draws its colour from the generator (red, green, blue).
    ErrorCode init(const char* parameters) override;
    void setParam(int32_t id, float value) override;  // ignored
    // Draws through whatever projection and modelview the layer before left,
    // leaving out the triangles that fall wholly outside the view.
    void render(float t) override;

    static Vector3 eyeAt(float t);
    // False where the look-at is degenerate: the eye on the target, or the up
    // vector along the line of sight.
    static bool lookAtUsable(float t);

    float red = 0.0f, green = 0.0f, blue = 0.0f;
    int trianglesDrawn = 0;  // by the last render, of 100

    // Off by default; on draws all 100 triangles (the picture is the same).
    static bool drawEveryTriangle;
};
