// The generated assets read back through the production's own readers:
// every picture decodes to a power-of-two RGB picture the texture upload
// accepts, text plates are light text on black, both scenes are closed
// meshes wound counter-clockwise seen from outside, the camera paths
// keep out of the scenes and film their lit sides, and the closing's music
// develops and ends with the production.
//
// The assets come from the checkout's data/ when make data wrote it with the
// current generator, otherwise from one generator run without the music,
// kept in the build folder until the generator changes (the music is
// checked in data/, and end to end by tests/e2e/datagen.sh).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "demo/script.h"
#include "modules/Loader3DS/scene3ds.h"
#include "modules/picture.h"
#include "modules/spline_path.h"
#include "sound/mp3_stream.h"
#include "tests/support/authored_script.h"
#include "tests/support/test_support.h"
#include "tools/datagen/closing.h"

namespace {

// The production's pictures, as the script names them, relative to data/.
std::vector<std::string> pictures() {
    std::vector<std::string> out;
    for (const std::string& file : productionFiles(test::authoredScript()))
        if (file.size() > 4 && file.compare(file.size() - 4, 4, ".jpg") == 0) out.push_back(file.substr(7));
    return out;
}

std::string generator() { return test::buildDir() + "/quillon-datagen"; }

int run(const std::string& command) {
    int status = std::system((command + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double mtime(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? double(st.st_mtim.tv_sec) + st.st_mtim.tv_nsec * 1e-9 : -1.0;
}

// True when every production file in dir is as the generator recorded
// writing it: no maker's edit is kept there.
bool asGenerated(const std::string& dir) {
    std::ifstream record(dir + "/.generated");
    std::set<std::string> listed;
    for (std::string line; std::getline(record, line);)
        if (line.size() > 66) listed.insert(line.substr(66));
    for (const std::string& file : productionFiles(test::authoredScript()))
        if (!listed.count(file.substr(7))) return false;
    return run("cd '" + dir + "' && sha256sum --status -c .generated") == 0;
}

class GeneratedData : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string checkout = test::sourceDir() + "/data";
        bool fresh = mtime(checkout + "/.stamp") > mtime(generator()) && asGenerated(checkout);
        if (fresh) {
            dir_ = checkout;
            generated_ = true;
            return;
        }
        // One generation per generator build, shared by the test processes
        // (CTest runs each test on its own, maybe in parallel) under a lock.
        std::string cache = test::buildDir() + "/datagen-test";
        std::filesystem::create_directories(cache);
        dir_ = cache + "/data";
        int lock = ::open((cache + "/lock").c_str(), O_CREAT | O_RDWR, 0644);
        if (lock >= 0) ::flock(lock, LOCK_EX);
        if (mtime(cache + "/stamp") > mtime(generator())) {
            generated_ = true;
        } else {
            std::filesystem::remove_all(dir_);
            generated_ = run(generator() + " --no-music " + dir_) == 0;
            if (generated_) run("touch " + cache + "/stamp");
        }
        if (lock >= 0) ::close(lock);
    }
    void SetUp() override { ASSERT_TRUE(generated_) << "the generator failed"; }
    static std::string path(const std::string& name) { return dir_ + "/" + name; }

    static std::string dir_;
    static bool generated_;
};
std::string GeneratedData::dir_;
bool GeneratedData::generated_ = false;

struct V {
    double x, y, z;
};
V operator-(V a, V b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double dot(V a, V b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V cross(V a, V b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
V of(const Vector3& v) { return {v.x, v.y, v.z}; }

struct LoadedMesh {
    std::vector<V> vertices;
    std::vector<Face3DS> faces;
};

LoadedMesh loadMesh(const std::string& file) {
    LoadedMesh m;
    std::unique_ptr<Scene3DS> scene(createScene3DS(file.c_str(), false, true, false));
    if (!scene) return m;
    for (uint32_t i = 0; i < scene->vertexCount(); ++i) {
        Vertex3DS v;
        scene->getVertex(i, v);
        m.vertices.push_back(of(v.position));
    }
    for (uint32_t i = 0; i < scene->faceCount(); ++i) {
        Face3DS f;
        scene->getFace(i, f);
        m.faces.push_back(f);
    }
    return m;
}

TEST_F(GeneratedData, PicturesDecodeToPowerOfTwoRgbWithRowsOfWholeWords) {
    for (const std::string& name : pictures()) {
        SCOPED_TRACE(name);
        RgbPicture* p = loadJpeg(path(name).c_str());
        ASSERT_NE(p, nullptr) << jpegFailure();
        EXPECT_GE(p->width, 64);
        EXPECT_EQ(p->width & (p->width - 1), 0);
        EXPECT_EQ(p->height & (p->height - 1), 0);
        EXPECT_EQ(p->width * 3 % 4, 0);
        // Not a flat fill: the brightest and darkest pixels lie far apart.
        int lo = 255, hi = 0;
        for (int i = 0; i < p->width * p->height * 3; ++i) {
            lo = std::min<int>(lo, p->pixels[i]);
            hi = std::max<int>(hi, p->pixels[i]);
        }
        EXPECT_GT(hi - lo, 150);
        freePicture(p);
    }
}

TEST_F(GeneratedData, TextPlatesAreLightTextOnBlack) {
    for (const std::string& name : pictures()) {
        if (name.rfind("text/", 0) != 0) continue;
        SCOPED_TRACE(name);
        RgbPicture* p = loadJpeg(path(name).c_str());
        ASSERT_NE(p, nullptr);
        int bright = 0, dark = 0, n = p->width * p->height;
        for (int i = 0; i < n; ++i) {
            const uint8_t* px = p->pixels + 3 * i;
            int luma = (px[0] * 3 + px[1] * 6 + px[2]) / 10;
            bright += luma > 200;
            dark += luma < 12;
        }
        // Additive drawing: black surroundings add nothing to the scene.
        EXPECT_GT(dark, n * 45 / 100);
        EXPECT_GT(bright, n / 100) << "too little text to read";
        // The corners, where the plate's square edges would show, are black.
        for (int corner : {0, p->width - 1, n - p->width, n - 1})
            EXPECT_LT(p->pixels[3 * corner] + p->pixels[3 * corner + 1] + p->pixels[3 * corner + 2], 30);
        freePicture(p);
    }
}

// The full-screen pictures are painted for the 4:3 screen they fill and
// squeezed into their square textures. The sun over the grid background,
// a disc sinking into the horizon, is round on the screen: every row of it
// down to the horizon's glow (which crosses the whole picture), k rows
// below its top and w wide (a texel across counting 4/3 of one down), lies
// on one circle, whose radius (w^2 / 4 + k^2) / 2k it names. A disc
// stretched across names a radius that shrinks row by row.
TEST_F(GeneratedData, TheSunIsRoundOnTheFourThreeScreen) {
    RgbPicture* p = loadJpeg(path("Hypercube/bgmap.jpg").c_str());
    ASSERT_NE(p, nullptr);
    double top = -1;
    std::vector<double> radii;
    for (int y = 0; y < p->height; ++y) {  // from the top row down
        const uint8_t* row = p->pixels + 3 * size_t(p->height - 1 - y) * size_t(p->width);
        int run = 0, longest = 0;  // the longest stretch in the sun's bright red, stars apart
        for (int x = 0; x < p->width; ++x) {
            run = row[3 * x] >= 180 ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        if (longest < 8) continue;
        if (longest > p->width * 9 / 10) break;
        if (top < 0) top = y - 0.5;
        const double k = y + 0.5 - top, w = longest * 4.0 / 3.0;
        if (k >= 10) radii.push_back((w * w / 4 + k * k) / (2 * k));
    }
    freePicture(p);
    ASSERT_GT(radii.size(), 50u);
    std::sort(radii.begin(), radii.end());
    const double median = radii[radii.size() / 2];
    EXPECT_NEAR(radii[radii.size() / 20] / median, 1.0, 0.05) << "median radius " << median;
    EXPECT_NEAR(radii[radii.size() * 19 / 20] / median, 1.0, 0.05) << "median radius " << median;
}

// The greetings plates and their names, as the generator lists them (each
// with its part's times).
struct Greetings {
    std::string file;
    std::vector<std::string> names;
};

std::vector<Greetings> greetings() {
    std::vector<Greetings> plates;
    if (FILE* pipe = popen((generator() + " --greetings").c_str(), "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, pipe)) {
            std::istringstream words(line);
            Greetings g;
            double from = 0, to = 0;
            words >> g.file >> from >> to;
            for (std::string name; words >> name;) g.names.push_back(name);
            plates.push_back(g);
        }
        pclose(pipe);
    }
    return plates;
}

// A picture's luminance (0..1) averaged down to w x h, top row first: what
// a screen shows of it at that size.
std::vector<double> shrink(const RgbPicture& p, int w, int h) {
    std::vector<double> sum(size_t(w) * size_t(h), 0.0), count(sum.size(), 0.0);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const uint8_t* px = p.pixels + 3 * (size_t(p.height - 1 - y) * size_t(p.width) + size_t(x));
            size_t cell = size_t(y * h / p.height) * size_t(w) + size_t(x * w / p.width);
            sum[cell] += (px[0] + px[1] + px[2]) / (3.0 * 255.0);
            count[cell] += 1.0;
        }
    for (size_t i = 0; i < sum.size(); ++i) sum[i] /= count[i];
    return sum;
}

// Connected regions of the cells where inside(x, y) holds, 8-connected
// (or 4-connected), in a w x h grid.
template <typename Inside>
int regions(int w, int h, bool eightWays, Inside inside) {
    std::vector<char> seen(size_t(w) * size_t(h), 0);
    int count = 0;
    for (int y0 = 0; y0 < h; ++y0)
        for (int x0 = 0; x0 < w; ++x0) {
            if (!inside(x0, y0) || seen[size_t(y0) * size_t(w) + size_t(x0)]) continue;
            ++count;
            std::vector<std::pair<int, int>> stack{{x0, y0}};
            seen[size_t(y0) * size_t(w) + size_t(x0)] = 1;
            while (!stack.empty()) {
                auto [x, y] = stack.back();
                stack.pop_back();
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        int nx = x + dx, ny = y + dy;
                        if ((!eightWays && dx && dy) || nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                        char& s = seen[size_t(ny) * size_t(w) + size_t(nx)];
                        if (!s && inside(nx, ny)) {
                            s = 1;
                            stack.push_back({nx, ny});
                        }
                    }
            }
        }
    return count;
}

// Each greetings plate shrunk to the size it is drawn at 800 x 600 (a fifth
// of the screen each way) and cut at half brightness: every name on its own
// line, every letter a shape of its own with the dot of an i or a j apart
// from it, and every counter open (DejaVu Sans Bold's holes: one in a b d e
// g o p q A D O P Q R, two in B). A dot that merges with its stem, letters
// that touch or a counter that fills in each change a count.
TEST_F(GeneratedData, GreetingsKeepEveryDotGapAndCounterAtTheSizeTheyAreDrawn) {
    const int w = 160, h = 120;
    std::vector<Greetings> plates = greetings();
    ASSERT_EQ(plates.size(), 9u);
    for (const Greetings& plate : plates) {
        SCOPED_TRACE(plate.file);
        RgbPicture* p = loadJpeg(path(plate.file).c_str());
        ASSERT_NE(p, nullptr);
        std::vector<double> screen = shrink(*p, w, h);
        freePicture(p);
        auto ink = [&](int x, int y) { return screen[size_t(y) * size_t(w) + size_t(x)] >= 0.5; };
        // The lines: bands of rows with ink, empty rows between them.
        std::vector<std::pair<int, int>> lines;
        for (int y = 0; y < h; ++y) {
            bool any = false;
            for (int x = 0; x < w; ++x) any = any || ink(x, y);
            if (any && (lines.empty() || lines.back().second != y)) lines.push_back({y, y + 1});
            else if (any) lines.back().second = y + 1;
        }
        ASSERT_EQ(lines.size(), plate.names.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            const std::string& name = plate.names[i];
            const int top = lines[i].first, rows = lines[i].second - top;
            int shapes = int(name.size()), holes = 0;
            for (char c : name) {
                shapes += c == 'i' || c == 'j';
                holes += c == 'B' ? 2 : std::strchr("abdegopqADOPQR", c) ? 1 : 0;
            }
            EXPECT_EQ(regions(w, rows, true, [&](int x, int y) { return ink(x, top + y); }), shapes) << name;
            // The ground around the line counts once; each counter once more.
            const int found = regions(w + 2, rows + 2, false, [&](int x, int y) {
                return x == 0 || y == 0 || x == w + 1 || y == rows + 1 || !ink(x - 1, top + y - 1);
            });
            EXPECT_EQ(found - 1, holes) << name;
        }
    }
}

// Closed and wound outwards: every directed edge appears once and its
// reverse once, and each connected part encloses a positive volume.
TEST_F(GeneratedData, ScenesAreClosedMeshesWoundCounterClockwiseFromOutside) {
    for (const char* name : {"etoile-donuts/etoile-donuts.3ds", "champi/champiworld.3ds"}) {
        SCOPED_TRACE(name);
        LoadedMesh m = loadMesh(path(name));
        ASSERT_GT(m.faces.size(), 1000u);
        std::map<std::pair<uint32_t, uint32_t>, int> edges;
        for (const Face3DS& f : m.faces) {
            ASSERT_LT(std::max({f.a, f.b, f.c}), m.vertices.size());
            ++edges[{f.a, f.b}];
            ++edges[{f.b, f.c}];
            ++edges[{f.c, f.a}];
        }
        int unmatched = 0;
        for (const auto& [e, count] : edges) {
            auto back = edges.find({e.second, e.first});
            unmatched += count != 1 || back == edges.end() || back->second != 1;
        }
        EXPECT_EQ(unmatched, 0);
        std::vector<uint32_t> parent(m.vertices.size());
        for (uint32_t i = 0; i < parent.size(); ++i) parent[i] = i;
        auto root = [&](uint32_t i) {
            while (parent[i] != i) i = parent[i] = parent[parent[i]];
            return i;
        };
        for (const Face3DS& f : m.faces) {
            parent[root(f.b)] = root(f.a);
            parent[root(f.c)] = root(f.a);
        }
        std::map<uint32_t, double> volume;
        for (const Face3DS& f : m.faces)
            volume[root(f.a)] += dot(m.vertices[f.a], cross(m.vertices[f.b], m.vertices[f.c])) / 6.0;
        EXPECT_GT(volume.size(), 5u);
        for (const auto& [part, v] : volume) EXPECT_GT(v, 0.0) << "a part is wound inside out";
    }
}

std::vector<V> samples(SplinePath* p, int n) {
    std::vector<V> out;
    for (int i = 0; i < n; ++i) {
        Vector3 v;
        out.push_back(of(p->evaluate(v, float(i) / float(n - 1))));
    }
    return out;
}

double nearestVertex(const LoadedMesh& m, V p) {
    double nearest = 1e30;
    for (const V& v : m.vertices) nearest = std::min(nearest, dot(v - p, v - p));
    return std::sqrt(nearest);
}

V operator+(V a, V b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V operator*(V a, double s) { return {a.x * s, a.y * s, a.z * s}; }

// The point of triangle abc nearest p (by its regions: corners, edges,
// inside).
V nearestOnTriangle(V p, V a, V b, V c) {
    V ab = b - a, ac = c - a, ap = p - a;
    double d1 = dot(ab, ap), d2 = dot(ac, ap);
    if (d1 <= 0 && d2 <= 0) return a;
    V bp = p - b;
    double d3 = dot(ab, bp), d4 = dot(ac, bp);
    if (d3 >= 0 && d4 <= d3) return b;
    double vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
    V cp = p - c;
    double d5 = dot(ab, cp), d6 = dot(ac, cp);
    if (d6 >= 0 && d5 <= d6) return c;
    double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
    double va = d3 * d6 - d5 * d4;
    if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    double denom = 1.0 / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

// Whether p is within reach of any of the mesh's triangles.
bool touches(const LoadedMesh& m, V p, double reach) {
    for (const Face3DS& f : m.faces) {
        V a = m.vertices[f.a], b = m.vertices[f.b], c = m.vertices[f.c];
        if (std::min({a.x, b.x, c.x}) > p.x + reach || std::max({a.x, b.x, c.x}) < p.x - reach ||
            std::min({a.y, b.y, c.y}) > p.y + reach || std::max({a.y, b.y, c.y}) < p.y - reach ||
            std::min({a.z, b.z, c.z}) > p.z + reach || std::max({a.z, b.z, c.z}) < p.z - reach)
            continue;
        V q = nearestOnTriangle(p, a, b, c) - p;
        if (dot(q, q) < reach * reach) return true;
    }
    return false;
}

V unit(V a) {
    double l = std::sqrt(dot(a, a));
    return {a.x / l, a.y / l, a.z / l};
}

double degreesBetween(V a, V b) { return std::acos(std::clamp(dot(unit(a), unit(b)), -1.0, 1.0)) * 180.0 / M_PI; }

// camera_line_droit2.spl flies the journey through both scenes (part 1's star
// scene, the closing's mushroom world); camera_line_invert2.spl circles the
// great star of the star scene. The mesh effect's light shines from
// (100, 50, 50): a camera sees lit faces when it does not look into it.
TEST_F(GeneratedData, CamerasLookAtLitSidesAndNeverEnterTheScenes) {
    LoadedMesh star = loadMesh(path("etoile-donuts/etoile-donuts.3ds"));
    LoadedMesh world = loadMesh(path("champi/champiworld.3ds"));
    ASSERT_FALSE(star.vertices.empty());
    ASSERT_FALSE(world.vertices.empty());
    const V light = unit({100.0, 50.0, 50.0});

    SplinePathList journey = readSplinePathsText(path("etoile-donuts/camera_line_droit2.spl").c_str());
    ASSERT_GE(journey.size(), 2);
    std::vector<V> eye = samples(journey[0], 600), target = samples(journey[1], 600);
    for (size_t i = 0; i < eye.size(); ++i) {
        SCOPED_TRACE("journey sample " + std::to_string(i));
        EXPECT_LT(dot(unit(target[i] - eye[i]), light), 0.2) << "looks away from the light";
        EXPECT_GT(nearestVertex(star, eye[i]), 30.0);
        EXPECT_FALSE(touches(world, eye[i], 5.0)) << "flies into the mushroom world";
    }

    SplinePathList orbit = readSplinePathsText(path("etoile-donuts/camera_line_invert2.spl").c_str());
    ASSERT_GE(orbit.size(), 2);
    eye = samples(orbit[0], 200);
    target = samples(orbit[1], 200);
    for (size_t i = 0; i < eye.size(); ++i) {
        SCOPED_TRACE("orbit sample " + std::to_string(i));
        EXPECT_GT(dot(unit(eye[i] - target[i]), light), std::cos(65.0 * M_PI / 180.0)) << "on the lit side";
        EXPECT_GT(nearestVertex(star, eye[i]), 30.0);
    }
}

// The closing's music changes section at the times closing.h gives, and the
// window shows each change: over the 3 s around it the view turns or tips
// by 20 degrees at least, and more sharply than anywhere else in the 15 s
// either side.
TEST_F(GeneratedData, ClosingViewTurnsWhereItsMusicChanges) {
    SplinePathList journey = readSplinePathsText(path("etoile-donuts/camera_line_droit2.spl").c_str());
    ASSERT_GE(journey.size(), 2);
    const datagen::JourneyFlight flight = datagen::closingFlight();
    ASSERT_LT(flight.start, flight.end);
    // As the camera effect places itself at production time t.
    auto look = [&](double t) {
        float f = float((t - flight.start) / (flight.end - flight.start));
        Vector3 e, g;
        journey[0]->evaluate(e, f);
        journey[1]->evaluate(g, f);
        return of(g) - of(e);
    };
    auto turn = [&](double t) { return degreesBetween(look(t - 1.5), look(t + 1.5)); };
    for (size_t k = 1; k < datagen::kClosingSections.size(); ++k) {
        const double at = datagen::closingSectionStart(k);
        SCOPED_TRACE(std::string(datagen::kClosingSections[k].name) + " at " + std::to_string(at) + " s");
        EXPECT_GE(turn(at), 20.0);
        double sharpest = at;
        for (double t = at - 15.0; t <= at + 15.0; t += 0.25)
            if (turn(t) > turn(sharpest)) sharpest = t;
        EXPECT_NEAR(sharpest, at, 1.0);
    }
}

// Loudness in dB (full scale 0) of the stereo track's mono sum from sample
// frame a to b, and the mean over 0.5 s steps of the log magnitudes in 24
// bands (60 Hz to 16 kHz, spaced evenly in pitch) of 4096-sample windows.
double rmsDb(const std::vector<int16_t>& pcm, size_t a, size_t b) {
    double sum = 0;
    for (size_t i = a; i < b; ++i) {
        double m = 0.5 * (pcm[2 * i] + pcm[2 * i + 1]) / 32768.0;
        sum += m * m;
    }
    return 10.0 * std::log10(sum / double(b - a) + 1e-15);
}

void fft(std::vector<std::complex<double>>& a) {
    size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        std::complex<double> w = std::polar(1.0, -2.0 * M_PI / double(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> u(1.0);
            for (size_t k = 0; k < len / 2; ++k, u *= w) {
                std::complex<double> x = a[i + k], y = a[i + k + len / 2] * u;
                a[i + k] = x + y;
                a[i + k + len / 2] = x - y;
            }
        }
    }
}

std::vector<double> bandProfile(const std::vector<int16_t>& pcm, size_t a, size_t b) {
    const int rate = 44100, window = 4096, bands = 24;
    std::vector<double> profile(bands, 0.0);
    int windows = 0;
    for (size_t w0 = a; w0 + window <= b; w0 += rate / 2, ++windows) {
        std::vector<std::complex<double>> x(window);
        for (int k = 0; k < window; ++k) {
            size_t i = w0 + size_t(k);
            x[size_t(k)] = (0.5 - 0.5 * std::cos(2.0 * M_PI * k / (window - 1))) * 0.5 * (pcm[2 * i] + pcm[2 * i + 1]) / 32768.0;
        }
        fft(x);
        for (int band = 0; band < bands; ++band) {
            int lo = int(60.0 * std::pow(16000.0 / 60.0, double(band) / bands) * window / rate);
            int hi = int(60.0 * std::pow(16000.0 / 60.0, double(band + 1) / bands) * window / rate);
            double magnitude = 0;
            for (int k = lo; k <= hi; ++k) magnitude += std::abs(x[size_t(k)]);
            profile[size_t(band)] += std::log10(magnitude / (hi - lo + 1) + 1e-9);
        }
    }
    for (double& v : profile) v /= windows;
    return profile;
}

// Whether data/ holds every file make data writes, the music too, from
// this very generator: these tests' own generator runs leave the music out.
bool madeByMakeData() {
    std::string data = test::sourceDir() + "/data";
    return mtime(data + "/.stamp") > mtime(generator()) && mtime(data + "/qv3.mp3") > 0;
}

// data/'s music, decoded once.
const std::vector<int16_t>& music() {
    static const std::vector<int16_t> pcm = [] {
        std::string bytes = test::readFile(test::sourceDir() + "/data/qv3.mp3");
        std::vector<int16_t> decoded;
        if (!decodeMp3(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), decoded)) decoded.clear();
        return decoded;
    }();
    return pcm;
}

// The closing's music (from part 30, measured in 10 s blocks from 80 s to
// 815 s) develops: no two blocks 50 s or more apart have near-identical
// spectra (cosine of their band profiles above 0.998), and the blocks'
// loudness spans 4 dB at least. It fades out to silence exactly at the last
// part. The whole track is what make data writes; these tests' own
// generator runs leave the music out.
TEST(GeneratedMusic, ClosingDevelopsAndFadesOutAtTheLastPart) {
    if (!madeByMakeData()) GTEST_SKIP() << "no music from this generator in data/ (make data writes it)";
    const std::vector<int16_t>& pcm = music();
    ASSERT_FALSE(pcm.empty());
    const size_t rate = 44100, frames = pcm.size() / 2;
    const double end = test::authoredScript().end();
    ASSERT_GT(double(frames) / rate, end);

    std::vector<double> loudness;
    std::vector<std::vector<double>> profiles;
    for (double t = 80.0; t + 10.0 <= 815.0; t += 10.0) {
        size_t a = size_t(t * rate), b = size_t((t + 10.0) * rate);
        loudness.push_back(rmsDb(pcm, a, b));
        profiles.push_back(bandProfile(pcm, a, b));
    }
    auto [quietest, loudest] = std::minmax_element(loudness.begin(), loudness.end());
    EXPECT_GE(*loudest - *quietest, 4.0);
    for (size_t i = 0; i < profiles.size(); ++i)
        for (size_t j = i + 5; j < profiles.size(); ++j) {
            double ab = 0, aa = 0, bb = 0;
            for (size_t k = 0; k < profiles[i].size(); ++k) {
                ab += profiles[i][k] * profiles[j][k];
                aa += profiles[i][k] * profiles[i][k];
                bb += profiles[j][k] * profiles[j][k];
            }
            EXPECT_LE(ab / std::sqrt(aa * bb), 0.998) << "blocks at " << 80 + 10 * i << " s and " << 80 + 10 * j << " s";
        }

    // Still sounding 10 s before the end, far quieter in its last second,
    // and silent from the end on.
    size_t last = size_t(end * rate);
    EXPECT_GT(rmsDb(pcm, last - 11 * rate, last - 10 * rate), -50.0);
    EXPECT_LT(rmsDb(pcm, last - rate, last), rmsDb(pcm, last - 11 * rate, last - 10 * rate) - 30.0);
    int peak = 0;
    for (size_t i = 2 * last; i < pcm.size(); ++i) peak = std::max(peak, std::abs(int(pcm[i])));
    EXPECT_LT(peak, 64);
}

// Each section of the closing opens on a hit, where the camera reaches its
// region: the 150 ms from its first beat at least 6 dB louder than the
// 250 ms before. The climax's is the loudest moment of the whole track (in
// steps of 50 ms), where the window opens on its widest view.
TEST(GeneratedMusic, ClosingSectionsOpenOnHitsAndTheClimaxIsTheLoudest) {
    if (!madeByMakeData()) GTEST_SKIP() << "no music from this generator in data/ (make data writes it)";
    const std::vector<int16_t>& pcm = music();
    ASSERT_FALSE(pcm.empty());
    const double rate = 44100.0;
    auto at = [&](double t) { return size_t(t * rate); };
    for (size_t k = 1; k < datagen::kClosingSections.size(); ++k) {
        const double t = datagen::closingSectionStart(k);
        SCOPED_TRACE(std::string(datagen::kClosingSections[k].name) + " at " + std::to_string(t) + " s");
        EXPECT_GE(rmsDb(pcm, at(t), at(t + 0.15)), rmsDb(pcm, at(t - 0.3), at(t - 0.05)) + 6.0);
    }
    double loudest = -1e9, when = 0.0;
    for (double t = 0.0; at(t + 0.05) <= pcm.size() / 2; t += 0.05) {
        double db = rmsDb(pcm, at(t), at(t + 0.05));
        if (db > loudest) {
            loudest = db;
            when = t;
        }
    }
    EXPECT_NEAR(when, datagen::closingSectionStart(datagen::kClimaxSection), 0.1);
}

// The closing's window, sampled every 25 s as the player draws it: the mesh
// effect lights with one light and no ambient term, so a face turned from
// the light is black, a hole in the picture. Near-black pixels (no channel
// above 48) cover at most 5 % of the window on average, 12 % in any frame.
TEST(GeneratedClosing, WindowShowsNoHoles) {
    if (!madeByMakeData()) GTEST_SKIP() << "no data/ from this generator (make data writes it)";
    // The window: the viewport of the last camera flying the journey.
    ScreenRect window;
    for (const ScriptPart& part : test::authoredScript().parts) {
        ScreenRect viewport;
        for (const ScriptStep& step : part.steps) {
            if (step.kind != ScriptStep::Kind::Effect) continue;
            if (step.hasRect)
                viewport = step.rect;
            else if (step.layer == LayerKind::Progress && step.parameters.find(datagen::kJourneyPath) != std::string::npos)
                window = viewport;
        }
    }
    const int width = 320, height = 240;
    const int x0 = int(width * window.a), x1 = int(width * window.b), y0 = height - int(height * window.d),
              y1 = height - int(height * window.c);
    ASSERT_GT(x1 - x0, 0);
    ASSERT_GT(y1 - y0, 0);

    test::TempDir dir;
    std::filesystem::create_directory_symlink(test::sourceDir() + "/data", dir.path() + "/data");
    ASSERT_EQ(run(test::buildDir() + "/quillon-capture -q --from 80 --to 830 --fps 0.04 --size 320x240 -o frames/"), 0);
    std::FILE* frames = popen("ffmpeg -nostdin -v error -i frames/%06d.png -f rawvideo -pix_fmt rgb24 -", "r");
    ASSERT_NE(frames, nullptr);
    std::vector<uint8_t> rgb(size_t(width) * height * 3);
    std::vector<double> shares;
    while (std::fread(rgb.data(), 1, rgb.size(), frames) == rgb.size()) {
        int dark = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
                dark += std::max({p[0], p[1], p[2]}) <= 48;
            }
        shares.push_back(double(dark) / double((x1 - x0) * (y1 - y0)));
    }
    pclose(frames);
    ASSERT_EQ(shares.size(), 30u);
    double sum = 0.0;
    for (size_t i = 0; i < shares.size(); ++i) {
        EXPECT_LE(shares[i], 0.12) << "at " << 80 + 25 * i << " s";
        sum += shares[i];
    }
    EXPECT_LE(sum / double(shares.size()), 0.05);
}

TEST(DatagenArguments, UsageAndUnwritableFoldersFail) {
    EXPECT_EQ(run(generator()), 2);
    EXPECT_EQ(run(generator() + " --music-seconds 0 /tmp/x"), 2);
    EXPECT_EQ(run(generator() + " --bogus /tmp/x"), 2);
    EXPECT_EQ(run(generator() + " --no-music /proc/no-such-folder/data"), 1);
}

}  // namespace
