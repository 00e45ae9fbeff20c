// Files that no one here wrote: JPEG, BMP and TGA from ImageMagick, 3DS
// from assimp's exporter, each compared with what an independent reader
// reports (djpeg for JPEG, Pillow for BMP and TGA, assimp and the source
// .obj for 3DS). ImageMagick's own TGA pixels are not taken as the truth.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include "modules/Loader3DS/scene3ds.h"
#include "modules/image.h"
#include "modules/picture.h"
#include "tests/support/test_support.h"

namespace {

// `command -v` is the POSIX shell's lookup and exits with zero only when the tool is found; all
// output is discarded.
bool have(const std::string& tool) { return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0; }
// Pillow counts as present only if /usr/bin/python3 can import PIL.
bool havePillow() { return std::system("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1") == 0; }
// True only when the command exits with status zero; its output and errors are thrown away.
bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// A picture whose every pixel differs: red across, green down, blue along
// the diagonal, and (for alpha) alpha across.
std::string pattern(int w, int h, bool alpha) {
    std::ostringstream c;
    // The result is only the start of a convert command. Callers append the options and the output
    // name. In -fx, i and j are the pixel's column and row. For a width of 37, red at column 36 is
    // 36/37.
    c << "convert -size " << w << "x" << h << " xc: " << (alpha ? "-alpha set " : "")
      << "-channel R -fx 'i/w' -channel G -fx 'j/h' -channel B -fx '(i+j)/(w+h)' "
      << (alpha ? "-channel A -fx '0.2+0.6*i/w' " : "") << "+channel ";
    return c.str();
}

// Pillow's RGBA bytes, top row first.
std::string pillowRgba(const std::string& file) {
    std::string out = file + ".rgba";
    std::string command = "/usr/bin/python3 -c \"import sys; from PIL import Image; "
                          "open(sys.argv[2], 'wb').write(Image.open(sys.argv[1]).convert('RGBA').tobytes())\" " +
                          file + " " + out;
    // The empty string makes the size check in the BMP and TGA test fail instead of comparing
    // stale bytes.
    if (!run(command)) return "";
    return test::readFile(out);
}

std::string imageRgba(const Image& image) {
    std::string out;
    for (int32_t i = 0; i < image.width * image.height; ++i) {
        uint8_t p[4];
        // The four bytes of each pixel are taken in memory order as blue, green, red, alpha and
        // reordered to Pillow's red, green, blue, alpha. Rows are kept in stored order, so they
        // must be top row first to match.
        std::memcpy(p, &image.pixels[i], 4);
        out += char(p[2]);
        out += char(p[1]);
        out += char(p[0]);
        out += char(p[3]);
    }
    return out;
}

// The pixel bytes of a binary PPM or PGM, as RGB.
bool readPnm(const std::string& path, int& w, int& h, std::string& rgb) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxval;
    in >> magic >> w >> h >> maxval;
    // This consumes the single whitespace byte after maxval. Without it, the first pixel byte read
    // would be that separator.
    in.get();
    if ((magic != "P6" && magic != "P5") || maxval != 255) return false;
    std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (magic == "P6") {
        rgb = raw;
    } else {
        rgb.clear();
        // A grey P5 byte is repeated three times so grey.jpg can be compared with the loader's RGB
        // output.
        for (char c : raw) rgb += std::string(3, c);
    }
    // For 37 by 21 this must be 2331 bytes.
    return rgb.size() == size_t(w) * size_t(h) * 3;
}

}  // namespace

TEST(ForeignFiles, JpegFromImageMagickMatchesDjpeg) {
    if (!have("convert") || !have("djpeg")) GTEST_SKIP() << "ImageMagick or djpeg is not installed";
    test::TempDir dir;
    struct Case {
        const char* name;
        std::string options;
    } cases[] = {
        {"baseline.jpg", "-quality 90"},
        {"subsampled.jpg", "-quality 75 -sampling-factor 2x2"},
        {"progressive.jpg", "-quality 85 -interlace JPEG"},
        {"grey.jpg", "-colorspace Gray"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 37 by 21 is a multiple of neither 8 nor 16, so the last column and row of JPEG blocks
        // are partial.
        ASSERT_TRUE(run(pattern(37, 21, false) + c.options + " " + c.name));
        ASSERT_TRUE(run(std::string("djpeg -pnm -outfile ref.pnm ") + c.name));
        int w = 0, h = 0;
        std::string reference;
        ASSERT_TRUE(readPnm("ref.pnm", w, h, reference));
        // freePicture is the deleter, so the picture is released even when a later ASSERT returns
        // early.
        std::unique_ptr<RgbPicture, void (*)(RgbPicture*)> p(loadJpeg(c.name), freePicture);
        ASSERT_TRUE(p);
        ASSERT_EQ(p->width, w);
        ASSERT_EQ(p->height, h);
        // Bottom row first against djpeg's top row first.
        std::string flipped;
        for (int y = h - 1; y >= 0; --y)
            flipped.append(reinterpret_cast<const char*>(p->pixels) + size_t(y) * size_t(w) * 3, size_t(w) * 3);
        // The comparison is byte for byte, so any rounding that differs from djpeg fails.
        EXPECT_TRUE(flipped == reference);
    }
}

TEST(ForeignFiles, BmpAndTgaFromImageMagickMatchPillow) {
    if (!have("convert")) GTEST_SKIP() << "ImageMagick is not installed";
    if (!havePillow()) GTEST_SKIP() << "Pillow is not installed";
    test::TempDir dir;
    struct Case {
        const char* name;
        int w, h;
        bool alpha;
        const char* options;
    } cases[] = {
        {"pad1.bmp", 13, 7, false, "-type TrueColor BMP3:"},  // rows of 39 bytes and one padding byte
        {"pad2.bmp", 14, 3, false, "-type TrueColor BMP3:"},
        {"pad3.bmp", 5, 4, false, "-type TrueColor BMP3:"},
        {"none.bmp", 8, 2, false, "-type TrueColor BMP3:"},
        {"raw24.tga", 9, 5, false, "-type TrueColor -compress None "},
        {"raw32.tga", 9, 5, true, "-type TrueColorAlpha -compress None "},
        {"rle24.tga", 150, 2, false, "-type TrueColor -compress RLE "},  // packets across rows
        {"rle32.tga", 9, 5, true, "-type TrueColorAlpha -compress RLE "},
    };
    // Widths 13, 14, 5 and 8 give rows of 39, 42, 15 and 24 pixel bytes, padded to 40, 44, 16 and
    // 24. A TGA RLE packet holds at most 128 pixels, so each 150-pixel row needs more than one
    // packet.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // BMP options end in "BMP3:", which becomes a prefix of the file name and forces that
        // format. The TGA options end in a space instead.
        ASSERT_TRUE(run(pattern(c.w, c.h, c.alpha) + c.options + c.name));
        std::string reference = pillowRgba(c.name);
        // For pad1.bmp the expected size is 13 * 7 * 4 = 364 bytes.
        ASSERT_EQ(reference.size(), size_t(c.w * c.h * 4));
        Image image;
        ASSERT_EQ(image.load(".", c.name), Ok);
        ASSERT_EQ(image.width, c.w);
        ASSERT_EQ(image.height, c.h);
        EXPECT_TRUE(imageRgba(image) == reference);
    }
}

TEST(ForeignFiles, ThreeDsFromAssimpMatchesItsSourceAndAssimp) {
    if (!have("assimp")) GTEST_SKIP() << "assimp is not installed";
    test::TempDir dir;
    // One corner has z = 2 instead of 1, so the shape is not a cube.
    const float v[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                           {-1, -1, 1},  {1, -1, 1},  {1, 1, 2},  {-1, 1, 1}};
    // Indices are 1-based as OBJ requires; the comparison below subtracts one.
    const int f[12][3] = {{1, 3, 2}, {1, 4, 3}, {5, 6, 7}, {5, 7, 8}, {1, 2, 6}, {1, 6, 5},
                          {4, 8, 7}, {4, 7, 3}, {1, 5, 8}, {1, 8, 4}, {2, 3, 7}, {2, 7, 6}};
    {
        // The stream closes at the end of this block, so shape.obj is complete before assimp reads
        // it.
        std::ofstream obj("shape.obj");
        for (auto& p : v) obj << "v " << p[0] << " " << p[1] << " " << p[2] << "\n";
        for (auto& t : f) obj << "f " << t[0] << " " << t[1] << " " << t[2] << "\n";
    }
    ASSERT_TRUE(run("assimp export shape.obj shape.3ds"));
    std::unique_ptr<Scene3DS> scene(createScene3DS("shape.3ds", true, true, true));
    ASSERT_TRUE(scene) << scene3DSFailure();
    ASSERT_EQ(scene->faceCount(), 12u);
    for (uint32_t i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        Face3DS face;
        scene->getFace(i, face);
        // Face i's corners are expected in the same order as the .obj's face i.
        uint32_t corners[3] = {face.a, face.b, face.c};
        for (int k = 0; k < 3; ++k) {
            Vertex3DS vertex;
            scene->getVertex(corners[k], vertex);
            const float* expected = v[f[i][k] - 1];
            EXPECT_FLOAT_EQ(vertex.position.x, expected[0]);
            EXPECT_FLOAT_EQ(vertex.position.y, expected[1]);
            EXPECT_FLOAT_EQ(vertex.position.z, expected[2]);
            // Each vertex normal must have unit length, within 1e-5.
            EXPECT_NEAR(std::sqrt(vertex.normal.x * vertex.normal.x + vertex.normal.y * vertex.normal.y +
                                  vertex.normal.z * vertex.normal.z),
                        1.0f, 1e-5f);
        }
    }
    // assimp's own reader of the file agrees on faces and materials.
    ASSERT_EQ(std::system("assimp info shape.3ds > info.txt 2>&1"), 0);
    std::string info = test::readFile("info.txt");
    auto number = [&](const char* label) {
        size_t at = info.find(label);
        // strtol skips the spaces after the label. A missing label gives -1, so it cannot match a
        // count of zero.
        return at == std::string::npos ? -1L : std::strtol(info.c_str() + at + std::strlen(label), nullptr, 10);
    };
    EXPECT_EQ(number("Faces:"), long(scene->faceCount()));
    EXPECT_EQ(number("Materials:"), long(scene->materialCount()));
}
