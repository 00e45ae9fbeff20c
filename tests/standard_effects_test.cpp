// The standard table: all 22 effect types registered, in order, each with
// its real class behind the name.
#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

#include "demo/standard_effects.h"
#include "fx/geometry_effects.h"
#include "fx/hypercube_effect.h"
#include "fx/registry.h"
#include "fx/screen_effects.h"
#include "fx/texture_effects.h"
#include "meshfx/camera_effect.h"
#include "meshfx/mesh_effect.h"
#include "meshfx/spline_effect.h"

// Registers the standard table into a fresh registry and expects it filled exactly, with count and
// capacity both 22. Each factory in slot i must then carry the name and build the class listed in
// entries[i].
TEST(StandardEffects, AllTwentyTwoTypesAreReal) {
    EffectRegistry registry;
    ASSERT_EQ(registerStandardEffects(registry), Ok);
    EXPECT_EQ(registry.count(), 22u);
    EXPECT_EQ(registry.capacity(), 22u);
    // Pairs each expected name with the class its factory must build. The array's order is the
    // registration order, so entries[i] is checked against factory(i).
    struct Entry {
        const char* name;
        const std::type_info& type;
    } entries[] = {
        {"vorn_mesh", typeid(MeshEffect)},
        {"vorn_mesh_tour", typeid(MeshEffect)},
        {"vorn_splines", typeid(SplineEffect)},
        {"bg_clear", typeid(ClearEffect)},
        {"bg_zclear", typeid(DepthClearEffect)},
        {"bg_texture", typeid(BackgroundTextureEffect)},
        {"set_viewport", typeid(ViewportEffect)},
        {"set_camera", typeid(CameraEffect)},
        {"draw_rectblend", typeid(RectBlendEffect)},
        {"fx_clear2tex", typeid(CrossFadeEffect)},
        {"fx_whiteflash", typeid(WhiteFlashEffect)},
        {"fx_blacksmousse", typeid(BlackSmousseEffect)},
        {"fx_fadein", typeid(FadeInEffect)},
        {"fx_whitefadein", typeid(WhiteFadeInEffect)},
        {"kel_hypercube", typeid(HypercubeEffect)},
        {"Kel_trans", typeid(SquareGridEffect)},
        {"Kel_champi", typeid(SpinningCardEffect)},
        {"Kel_text", typeid(TextPlateEffect)},
        {"fx_clear2textile", typeid(TiledCrossFadeEffect)},
        {"rect_texture", typeid(TextureRectEffect)},
        {"fx_cubes", typeid(CubeTunnelEffect)},
        {"fx_lines", typeid(LineFanEffect)},
    };
    for (uint32_t i = 0; i < 22; ++i) {
        EffectFactory* factory = registry.factory(i);
        ASSERT_TRUE(factory);
        EXPECT_STREQ(factory->name, entries[i].name);
        std::unique_ptr<Effect> effect(factory->create());
        ASSERT_TRUE(effect);
        // Applying typeid to the object itself, not to the pointer, checks the class that create()
        // built. The streamed name tells which entry failed.
        EXPECT_EQ(typeid(*effect), entries[i].type) << entries[i].name;
    }
    // Lookup by name ignores case: "kel_trans" finds the factory registered as "Kel_trans" in slot
    // 15, and "KEL_CHAMPI" the one in slot 16.
    EXPECT_EQ(registry.findFactory("kel_trans"), registry.factory(15));
    EXPECT_EQ(registry.findFactory("KEL_CHAMPI"), registry.factory(16));
}
