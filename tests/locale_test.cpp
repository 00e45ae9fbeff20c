// The readers of numbers and names under the locales that once broke them:
// German and French write a decimal comma, Turkish does too and folds 'I'
// to a dotless i. The setup dialog's toolkit puts the process in the
// user's locale, so the production reads its files and parameter strings
// under it. Each reader's result is written out as text under the C locale,
// then again under each of the others: the texts must be the same. The
// locales are made for the test with localedef in a scratch folder.
#include <gtest/gtest.h>

#include <cctype>
#include <charconv>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "demo/standard_effects.h"
#include "fx/geometry_effects.h"
#include "fx/hypercube_effect.h"
#include "fx/registry.h"
#include "fx/screen_effects.h"
#include "meshfx/camera_effect.h"
#include "meshfx/spline_effect.h"
#include "modules/spline_path.h"
#include "tests/support/asset_bytes.h"
#include "tests/support/test_support.h"

namespace {

const char* const kLocales[] = {"de_DE.UTF-8", "fr_FR.UTF-8", "tr_TR.UTF-8"};

// Exact, and in no locale's words.
std::string number(float v) {
    char text[64];
    return std::string(text, std::to_chars(text, text + sizeof text, v, std::chars_format::hex).ptr);
}

std::string points(const SplinePathList& list) {
    std::string out = std::to_string(list.size()) + " paths:";
    for (int32_t p = 0; p < list.size(); ++p) {
        out += " [";
        for (int32_t i = 0; i < list[p]->pointCount(); ++i) {
            Vector3 v;
            list[p]->getPoint(v, i);
            out += number(v.x) + " " + number(v.y) + " " + number(v.z) + ";";
        }
        out += "]";
    }
    return out;
}

// Every reader, as the production calls it; each gives what it read.
std::vector<std::pair<const char*, std::function<std::string()>>> readers() {
    return {
        {"text spline paths", [] { return points(readSplinePathsText("paths.spl")); }},
        {"set_camera",
         [] {
             CameraEffect fx;
             fx.init("120.5 1 paths.spl ");
             return number(fx.fieldOfView) + " " + std::to_string(fx.pathIndex) + " " + points(fx.paths);
         }},
        {"vorn_splines",
         [] {
             SplineEffect fx;
             fx.init("FF00FF00  2.5  paths.spl  1  0.25");
             return std::to_string(fx.colour) + " " + number(fx.lineWidth) + " " + std::to_string(fx.mode) + " " +
                    number(fx.trailLength) + " " + points(fx.paths);
         }},
        {"kel_hypercube",
         [] {
             HypercubeEffect fx;
             fx.init("3FFF0000 2FFF7F00 6FFFFF00 10.0 2.75 0x1");
             return std::to_string(fx.innerColour) + " " + std::to_string(fx.outerColour) + " " +
                    std::to_string(fx.lineColour) + " " + number(fx.pointSize) + " " + number(fx.lineWidth) + " " +
                    std::to_string(fx.mode);
         }},
        {"Kel_trans",
         [] {
             SquareGridEffect fx;
             fx.init("-1.5 1.0 800F0F80 ");
             return number(fx.speedX) + " " + number(fx.speedY) + " " + std::to_string(fx.colour);
         }},
        {"draw_rectblend",
         [] {
             RectBlendEffect fx;
             fx.init("0.25 0.75 0.125 1e2 FF000000 00FFFFFF");
             return number(fx.left) + " " + number(fx.right) + " " + number(fx.top) + " " + number(fx.bottom) + " " +
                    std::to_string(fx.colourFrom) + " " + std::to_string(fx.colourTo);
         }},
        {"fx_whiteflash",
         [] {
             WhiteFlashEffect fx;
             fx.init("2.5");
             return number(fx.duration);
         }},
        {"effect names",
         [] {
             EffectRegistry registry;
             registerStandardEffects(registry);
             std::string out;
             for (const char* name : {"KEL_CHAMPI", "FX_WHITEFLASH", "VORN_MESH_TOUR", "fx_clear2textile", "BG_TEXTURE"}) {
                 EffectFactory* factory = registry.findFactory(name);
                 out += std::string(factory ? factory->name : "none") + " ";
             }
             registry.clearRegistry();
             return out;
         }},
    };
}

}  // namespace

TEST(Locales, EveryReaderReadsAsInTheCLocale) {
    test::TempDir dir;
    // Made here, from the system's locale sources (Debian's "locales").
    std::string made = dir.path() + "/locales";
    ASSERT_EQ(std::system(("mkdir -p " + made).c_str()), 0);
    for (const char* name : kLocales) {
        std::string language(name, std::string(name).find('.'));
        const std::string command = "localedef -i " + language + " -f UTF-8 " + made + "/" + name + " >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command << " failed (tools/install-deps.sh installs locales)";
    }
    setenv("LOCPATH", made.c_str(), 1);
    ASSERT_TRUE(test::writeBytes("paths.spl", "2\n2 0.5 1.25 -3.75\n10.5 0 0\n2 1 1e-3 2.5E2\n-0.125 .5 7.\n"));

    ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
    std::vector<std::string> inC;
    for (const auto& [what, read] : readers()) inC.push_back(read());

    for (const char* name : kLocales) {
        SCOPED_TRACE(name);
        ASSERT_NE(std::setlocale(LC_ALL, name), nullptr) << "the locale was not made";
        // The locale is really in effect: the C library reads "1.5" as 1,
        // and Turkish folds 'I' to something other than 'i'.
        float f = 0;
        std::sscanf("1.5", "%f", &f);
        EXPECT_EQ(f, 1.0f);
        if (std::string(name).rfind("tr", 0) == 0) {
            EXPECT_NE(std::tolower('I'), 'i');
        }
        size_t i = 0;
        for (const auto& [what, read] : readers()) EXPECT_EQ(read(), inC[i++]) << what;
    }
    std::setlocale(LC_ALL, "C");
}
