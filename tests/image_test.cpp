// Image objects: the BMP and TGA readers, Image::load and its path and
// reader choice, resize, and the picture service a driver offers.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "gl/gl_driver.h"
#include "modules/image.h"
#include "modules/picture_service.h"
#include "tests/support/asset_bytes.h"
#include "tests/support/test_support.h"

using test::Bytes;
using test::le16;

namespace {

// One pixel as its four bytes in memory order (blue, green, red, alpha), so a pixel of
// Image::pixels can be copied into it and compared with a BGR or BGRA triple taken straight from a
// test file; equality checks all four, so an alpha of 255 against 0x80 fails.
struct Bgra {
    uint8_t b, g, r, a;
    bool operator==(const Bgra& o) const { return b == o.b && g == o.g && r == o.r && a == o.a; }
};
// Lets gtest print a mismatched pixel as its four numbers instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Bgra& p) {
    return out << "bgra(" << int(p.b) << "," << int(p.g) << "," << int(p.r) << "," << int(p.a) << ")";
}

// Reads pixel (x, y) from the row-major array at index y * width + x, with size_t arithmetic so
// large images do not overflow an int; for a 2-wide image, (1, 1) is index 3. x and y must lie
// inside the image.
Bgra at(const Image& image, int x, int y) {
    Bgra p;
    std::memcpy(&p, &image.pixels[size_t(y) * size_t(image.width) + size_t(x)], 4);
    return p;
}

// Six distinct colours, top row first.
std::vector<uint8_t> rgbRamp(int count) {
    // Pixel i gets the bytes 10 + i, 100 + i and 200 + i; the BMP test expects them back as red,
    // green and blue. The uint8_t casts wrap, so the third byte repeats from i = 56 on; the tests
    // here ask for at most 10 pixels.
    std::vector<uint8_t> rgb;
    for (int i = 0; i < count; ++i) {
        rgb.push_back(uint8_t(10 + i));
        rgb.push_back(uint8_t(100 + i));
        rgb.push_back(uint8_t(200 + i));
    }
    return rgb;
}

// Writes the bytes under name in the current folder and loads through Image::load with folder ".",
// so path joining and the extension-based reader choice run as they do for real assets. The
// write's result is not checked.
ErrorCode loadBytes(Image& image, const char* name, const Bytes& bytes) {
    test::writeBytes(name, bytes);
    return image.load(".", name);
}

// The text held for CustomError, which the failing readers set; read right after the load it
// describes.
std::string customText() { return errorText(CustomError); }

}  // namespace

// Widths 1 to 5 give every remainder of 3 * width modulo 4, so every amount of row padding is
// exercised.
TEST(ImageBmp, RowsArePaddedAndStoredTopRowFirst) {
    test::TempDir dir;
    for (int width : {1, 2, 3, 4, 5}) {
        SCOPED_TRACE(width);
        Bytes file = test::bmp24(width, 2, rgbRamp(width * 2));
        // Each row is rounded up to a multiple of 4 bytes after the 54-byte header: width 5 gives
        // (15 + 3) & ~3 = 16, so 54 + 32 = 86 bytes.
        EXPECT_EQ(file.size(), 54u + 2u * size_t((3 * width + 3) & ~3));
        Image image;
        ASSERT_EQ(loadBytes(image, "a.bmp", file), Ok);
        ASSERT_EQ(image.width, width);
        ASSERT_EQ(image.height, 2);
        // The file's first row is the picture's bottom one, and lands in the last array row.
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < width; ++x) {
                int i = y * width + x;
                EXPECT_EQ(at(image, x, y), (Bgra{uint8_t(200 + i), uint8_t(100 + i), uint8_t(10 + i), 255}));
            }
    }
    // The last row may go without its padding.
    Bytes cut = test::bmp24(3, 2, rgbRamp(6));
    Image image;
    // A 3-wide row is 9 pixel bytes plus 3 padding, so dropping the final 3 bytes leaves every
    // pixel present and the load must still succeed.
    EXPECT_EQ(loadBytes(image, "cut.bmp", cut.substr(0, cut.size() - 3)), Ok);
}

TEST(ImageBmp, UnsupportedShortAndHostileFiles) {
    test::TempDir dir;
    Bytes good = test::bmp24(3, 2, rgbRamp(6));
    // Copies the good file and overwrites value.size() bytes at offset at, keeping its length, so
    // each case differs from a valid file in one field.
    auto patched = [&](size_t at, const Bytes& value) {
        Bytes b = good;
        b.replace(at, value.size(), value);
        return b;
    };
    // Offsets follow the BMP layout: 10 pixel-data offset, 14 info header size, 18 width, 22
    // height, 28 bit count, 30 compression. A negative height (top-down) is refused as
    // unsupported, a negative width as a bad size; a huge claimed size or an offset past the end
    // must be reported as truncation.
    struct Case {
        const char* name;
        Bytes bytes;
        const char* message;
    } cases[] = {
        {"8 bits", patched(28, le16(8)), "! bmp : unsupported type"},
        {"compressed", patched(30, test::le32(1)), "! bmp : unsupported type"},
        {"core header", patched(14, test::le32(12)), "! bmp : unsupported type"},
        {"top-down", patched(22, test::le32(uint32_t(-2))), "! bmp : unsupported type"},
        {"zero width", patched(18, test::le32(0)), "! bmp : bad size"},
        {"negative width", patched(18, test::le32(uint32_t(-3))), "! bmp : bad size"},
        {"zero height", patched(22, test::le32(0)), "! bmp : bad size"},
        {"header only", good.substr(0, 54), "! bmp : truncated file"},
        {"cut in the first row", good.substr(0, 60), "! bmp : truncated file"},
        {"cut in the last row", good.substr(0, good.size() - 4), "! bmp : truncated file"},
        {"short header", good.substr(0, 30), "! bmp : truncated file"},
        {"huge size", patched(18, test::le32(60927) + test::le32(65535)), "! bmp : truncated file"},
        {"offset beyond the file", patched(10, test::le32(0xFFFFFFF0u)), "! bmp : truncated file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image image;
        // Loading a good file first proves that the failed load empties width, height and pixels
        // rather than leaving the earlier picture.
        ASSERT_EQ(loadBytes(image, "a.bmp", good), Ok);  // a failed load clears what was there
        EXPECT_EQ(loadBytes(image, "a.bmp", c.bytes), CustomError);
        EXPECT_EQ(customText(), c.message);
        EXPECT_EQ(image.width, 0);
        EXPECT_EQ(image.height, 0);
        EXPECT_EQ(image.pixels, nullptr);
    }
}

TEST(ImageTga, RawFilesAt24And32Bits) {
    test::TempDir dir;
    // 2 × 2, file order: bottom-left, bottom-right, top-left, top-right (as BGR[A]).
    Bytes raw24 = "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c";
    Bytes raw32 = "\x01\x02\x03\x80\x04\x05\x06\x81\x07\x08\x09\x82\x0a\x0b\x0c\x83";
    // Type 2 is TGA's uncompressed true-colour image and 10 its run-length one; raw24 holds 4
    // pixels at 3 bytes, raw32 4 at 4 bytes with alphas 0x80 to 0x83.
    Image image;
    ASSERT_EQ(loadBytes(image, "a.tga", test::tga(2, 24, 2, 2, raw24)), Ok);
    // The file's bottom-left pixel lands at (0, 1), the last array row, with its bytes copied
    // unchanged as blue, green, red and an opaque alpha.
    EXPECT_EQ(at(image, 0, 1), (Bgra{1, 2, 3, 255}));
    EXPECT_EQ(at(image, 1, 1), (Bgra{4, 5, 6, 255}));
    EXPECT_EQ(at(image, 0, 0), (Bgra{7, 8, 9, 255}));
    ASSERT_EQ(loadBytes(image, "b.tga", test::tga(2, 32, 2, 2, raw32)), Ok);
    EXPECT_EQ(at(image, 1, 0), (Bgra{10, 11, 12, 0x83}));
    EXPECT_EQ(at(image, 0, 1), (Bgra{1, 2, 3, 0x80}));
    // A top-left origin in the descriptor changes nothing: still the first file row last.
    ASSERT_EQ(loadBytes(image, "c.tga", test::tga(2, 24, 2, 2, raw24, 0, 0x20)), Ok);
    EXPECT_EQ(at(image, 0, 1), (Bgra{1, 2, 3, 255}));
    // An image ID is skipped.
    Bytes withId = test::tga(2, 24, 2, 2, "ID!" + raw24);
    // Byte 0 of a TGA header is the ID length, so the reader must skip the 3 bytes of "ID!" before
    // the pixels.
    withId[0] = 3;
    ASSERT_EQ(loadBytes(image, "d.tga", withId), Ok);
    EXPECT_EQ(at(image, 1, 0), (Bgra{10, 11, 12, 255}));
}

TEST(ImageTga, RunLengthPacketsRunAcrossRows) {
    test::TempDir dir;
    // One run of 3 pixels, one raw packet of 1.
    Bytes rle = Bytes("\x82\x10\x20\x30", 4) + Bytes("\x00\x40\x50\x60", 4);
    Image image;
    ASSERT_EQ(loadBytes(image, "r.tga", test::tga(10, 24, 2, 2, rle)), Ok);
    Bgra run{0x10, 0x20, 0x30, 255};
    EXPECT_EQ(at(image, 0, 1), run);
    EXPECT_EQ(at(image, 1, 1), run);
    EXPECT_EQ(at(image, 0, 0), run);
    EXPECT_EQ(at(image, 1, 0), (Bgra{0x40, 0x50, 0x60, 255}));

    // 32 bits, and a packet longer than what is left: the rest is ignored.
    Bytes long32 = Bytes("\x01\x01\x02\x03\x04\x05\x06\x07\x08", 9) + Bytes("\x85\x09\x0a\x0b\x0c", 5);
    // 0x01 is a raw packet of 2 pixels (8 bytes), then 0x85 a run of 6 of which only 2 pixels are
    // still needed for 2 × 2.
    ASSERT_EQ(loadBytes(image, "s.tga", test::tga(10, 32, 2, 2, long32)), Ok);
    EXPECT_EQ(at(image, 0, 1), (Bgra{1, 2, 3, 4}));
    EXPECT_EQ(at(image, 1, 1), (Bgra{5, 6, 7, 8}));
    EXPECT_EQ(at(image, 1, 0), (Bgra{9, 10, 11, 12}));
}

TEST(ImageTga, UnsupportedShortAndHostileFiles) {
    test::TempDir dir;
    Bytes raw24(12, '\x11');
    // raw24 is exactly 2 × 2 × 3 bytes, so one byte less fails. In the case that runs out of
    // packets, the first 0xff run covers 128 of 200 pixels and the second packet stops after 2 of
    // its 3 colour bytes.
    struct Case {
        const char* name;
        Bytes bytes;
        const char* message;
    } cases[] = {
        {"colour-mapped", test::tga(1, 8, 2, 2, Bytes(4, '\0')), "! tga : unsupported type"},
        {"grey", test::tga(3, 8, 2, 2, Bytes(4, '\0')), "! tga : unsupported type"},
        {"colour map present", test::tga(2, 24, 2, 2, raw24, 1), "! tga : unsupported pixelformat"},
        {"16 bits", test::tga(2, 16, 2, 2, Bytes(8, '\0')), "! tga : unsupported pixelformat"},
        {"zero width", test::tga(2, 24, 0, 2, raw24), "! tga : bad size"},
        {"short header", Bytes("\x00\x00\x02\x00", 4), "! tga : truncated file"},
        {"raw cut short", test::tga(2, 24, 2, 2, raw24.substr(0, 11)), "! tga : truncated file"},
        {"rle cut in a raw packet", test::tga(10, 24, 2, 2, Bytes("\x03\x01\x02\x03", 4)), "! tga : truncated file"},
        {"rle runs out of packets", test::tga(10, 24, 200, 1, Bytes("\xff\x01\x02\x03\xff\x01\x02", 7)),
         "! tga : truncated file"},
        {"huge header, tiny file", test::tga(2, 32, 60927, 65535, Bytes(64, '\0')), "! tga : truncated file"},
        {"huge rle header", test::tga(10, 32, 60927, 65535, Bytes(64, '\xff')), "! tga : truncated file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image image;
        EXPECT_EQ(loadBytes(image, "h.tga", c.bytes), CustomError);
        EXPECT_EQ(customText(), c.message);
        EXPECT_EQ(image.pixels, nullptr);
        EXPECT_EQ(image.width, 0);
    }
}

TEST(ImageLoad, PathsAndReaderChoice) {
    test::TempDir dir;
    ASSERT_EQ(std::system("mkdir -p data"), 0);
    Bytes bmp = test::bmp24(1, 1, {1, 2, 3});
    test::writeBytes("data/a.bmp", bmp);
    test::writeBytes("data/PIC.BMP", bmp);
    test::writeBytes("data/a.bmp.tga", bmp);
    test::writeBytes("data/x.png", bmp);
    Image image;
    // The folder is accepted with or without its trailing slash; the missing-file log below shows
    // the joined path with a single slash.
    EXPECT_EQ(image.load("data/", "a.bmp"), Ok);
    EXPECT_EQ(image.load("data", "a.bmp"), Ok);
    EXPECT_EQ(image.load("data", "PIC.BMP"), Ok);
    EXPECT_EQ(image.load("data", "a.bmp.tga"), Ok);  // ".bmp" is looked for first
    EXPECT_EQ(image.width, 1);

    clearLog();
    // An extension neither reader takes gives Failed, a log line naming the file, and an emptied
    // image.
    EXPECT_EQ(image.load("data", "x.png"), Failed);
    EXPECT_STREQ(logText(), "file is x.png\r\n");
    EXPECT_EQ(image.pixels, nullptr);

    clearLog();
    // errno is cleared first so that ENOENT can only come from this load.
    errno = 0;
    EXPECT_EQ(image.load("data", "none.bmp"), IoError);
    EXPECT_EQ(errno, ENOENT);  // the log's own file does not overwrite the reason
    EXPECT_STREQ(logText(), "data/none.bmp\r\n");
}

// Pixel values equal their index row * 4 + column, so each resized pixel names its source.
TEST(ImageResize, NearestNeighbourAndRefusals) {
    Image image(4, 4);
    ASSERT_NE(image.pixels, nullptr);
    for (uint32_t i = 0; i < 16; ++i) image.pixels[i] = i;
    EXPECT_EQ(image.resize(4, 4), Ok);
    EXPECT_EQ(image.pixels[5], 5u);
    // Non-positive sizes are refused with Failed and leave the image as it was.
    EXPECT_EQ(image.resize(0, 2), Failed);
    EXPECT_EQ(image.resize(-2, 2), Failed);
    EXPECT_EQ(image.width, 4);
    ASSERT_EQ(image.resize(2, 2), Ok);
    // (column, row) (0, 0), (2, 0), (0, 2), (2, 2) of the source.
    EXPECT_EQ(image.pixels[0], 0u);
    EXPECT_EQ(image.pixels[1], 2u);
    EXPECT_EQ(image.pixels[2], 8u);
    EXPECT_EQ(image.pixels[3], 10u);
    // The expected value matches a source column of x * oldWidth / newWidth rounded down: pixel 14
    // is (4, 2) of 5 × 3, which maps to (1, 1) of the 2 × 2 image, value 10.
    ASSERT_EQ(image.resize(5, 3), Ok);
    EXPECT_EQ(image.pixels[14], 10u);  // bottom-right comes from the source's last pixel

    // An empty image resizes with Ok but stays empty, and constructors given a non-positive size
    // allocate no pixels.
    Image empty;
    EXPECT_EQ(empty.resize(8, 8), Ok);
    EXPECT_EQ(empty.width, 0);
    EXPECT_EQ(Image(-1, 5).pixels, nullptr);
    EXPECT_EQ(Image(0, 5).pixels, nullptr);
}

TEST(DriverPictures, MakersAndLoaders) {
    test::TempDir dir;
    test::writeBytes("a.bmp", test::bmp24(2, 3, rgbRamp(6)));
    test::writeBytes("bad.bmp", "BM");
    // Loaded images are new objects whose ownership passes to the caller, hence each is wrapped in
    // a unique_ptr.
    PictureService driver;  // the defaults every driver inherits
    std::unique_ptr<Image> stored(driver.createImage());
    ASSERT_TRUE(dynamic_cast<StoredImage*>(stored.get()));
    EXPECT_EQ(stored->width, 0);

    Image* out = nullptr;
    ASSERT_EQ(driver.loadImage(".", "a.bmp", &out), Ok);
    std::unique_ptr<Image> owned(out);
    EXPECT_TRUE(dynamic_cast<StoredImage*>(out));
    EXPECT_EQ(out->height, 3);

    // The sentinel is never dereferenced; it only shows that out is left untouched by each failed
    // load.
    Image* sentinel = reinterpret_cast<Image*>(0x1234);
    out = sentinel;
    EXPECT_EQ(driver.loadImage(".", "bad.bmp", &out), CustomError);
    EXPECT_EQ(out, sentinel);
    EXPECT_EQ(driver.loadImage(".", "none.bmp", &out), IoError);
    EXPECT_EQ(out, sentinel);

    ASSERT_EQ(driver.loadImageResized(".", "a.bmp", &out, 4, 6), Ok);
    std::unique_ptr<Image> resized(out);
    EXPECT_EQ(out->width, 4);

    ASSERT_EQ(driver.loadSurface(".", "a.bmp", &out), Ok);
    std::unique_ptr<Image> surface(out);
    EXPECT_TRUE(dynamic_cast<SurfaceImage*>(out));
    EXPECT_FALSE(dynamic_cast<GlSurfaceImage*>(out));

    // GlDriver's maker serves its loader too, without a context.
    GlDriver gl;
    ASSERT_EQ(gl.loadSurface(".", "a.bmp", &out), Ok);
    std::unique_ptr<Image> glSurface(out);
    GlSurfaceImage* made = dynamic_cast<GlSurfaceImage*>(out);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->driver, &gl);
    made->refresh();
}
