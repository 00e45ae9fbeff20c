// Writes the fuzz targets' seed corpora with our own writers: small files
// of every form the readers take, each a little different.
//
//   fuzz_seeds DIR    makes DIR/<target>/ for every fuzz target
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "modules/spline_path.h"
#include "tests/support/asset_bytes.h"
#include "tests/support/scan_compare.h"

using namespace test;

namespace {

// Output directory, set from the command line in main; put writes under it and pathRecord keeps
// its temporary file there, so both need it set first.
std::string root;

// Makes root/target, ignoring mkdir's result so an existing directory is fine, and writes the
// bytes to the file name inside it.
void put(const char* target, const char* name, const Bytes& bytes) {
    std::string dir = root + "/" + target;
    mkdir(dir.c_str(), 0755);
    writeBytes(dir + "/" + name, bytes);
}

// Width times height pixels of three bytes each; the uint8_t casts wrap every channel modulo 256,
// so pixel 1 is (37, 244, 5) and pixel 7 starts at 259 - 256 = 3.
std::vector<uint8_t> ramp(int w, int h) {
    std::vector<uint8_t> rgb;
    for (int i = 0; i < w * h; ++i) {
        rgb.push_back(uint8_t(i * 37));
        rgb.push_back(uint8_t(255 - i * 11));
        rgb.push_back(uint8_t(i * 5));
    }
    return rgb;
}

// Gets SplinePath::write's binary record by writing it to a temporary file, reading it back byte
// by byte and removing the file; empty when the file cannot be created.
Bytes pathRecord(const std::vector<Vector3>& points) {
    std::string file = root + "/record.tmp";
    FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return "";
    SplinePath(points).write(f, int32_t(points.size()));
    std::fclose(f);
    FILE* in = std::fopen(file.c_str(), "rb");
    Bytes bytes;
    int c;
    while ((c = std::fgetc(in)) != EOF) bytes += char(c);
    std::fclose(in);
    std::remove(file.c_str());
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    // Wrong usage exits with status 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds DIR\n");
        return 2;
    }
    root = argv[1];
    mkdir(root.c_str(), 0755);

    put("fuzz_3ds", "quad.3ds", quad3ds());
    // Chunk 0x4110 holds le16(3) then nine floats, and chunk 0x4120 holds le16(1) then four more
    // 16-bit values.
    Bytes mesh = chunk(0x4100, chunk(0x4110, le16(3) + f32(0) + f32(0) + f32(0) + f32(1) + f32(0) + f32(0) +
                                                 f32(0) + f32(1) + f32(0)) +
                                   chunk(0x4120, le16(1) + le16(0) + le16(1) + le16(2) + le16(0)));
    // The mesh follows the name "t" as a C string, three chunks deep.
    put("fuzz_3ds", "triangle.3ds", chunk(0x4D4D, chunk(0x3D3D, chunk(0x4000, cstr("t") + mesh))));
    put("fuzz_3ds", "colours.3ds",
        chunk(0x4D4D, chunk(0x3D3D, chunk(0xAFFF, chunk(0xA000, cstr("m")) +
                                                      chunk(0xA010, chunk(0x0010, f32(0.5f) + f32(0.25f) + f32(1))) +
                                                      chunk(0xA030, chunk(0x0011, "abc") + chunk(0x0012, "def"))))));

    put("fuzz_spline_text", "one.spl", "1\n2\n0 0 0\n10 0 0\n");
    put("fuzz_spline_text", "two.spl", "2 3 0 0 0 3 0 0 3 4 0 1 -1.5 2e3 7\n");
    put("fuzz_spline_text", "skips.spl", "3 0 -1 2 1 1 1 2 2 2");
    put("fuzz_settings", "written.conf", "# Velmora Quillon settings\ndriver_sel=0\nmode=-1\nend\n");
    put("fuzz_settings", "edited.conf", "mode = 3 \r\nbroken line\nfullscreen=1\nend\nmode=4");
    // Non-finite values, hex floats and a value past float range reach the reader's number
    // parsing.
    put("fuzz_spline_text", "notfinite.spl", "3 1 nan 0 0\n2 1 1 1 -INFINITY 2 2\n1 1e39 0x1p3 .5e+1");
    put("fuzz_spline_text", "comma.spl", "1 2 0,5 0 0 1e 1 1");

    std::vector<Vector3> three = {{0, 0, 0}, {1.5f, -2, 3}, {4, 5, 6.25f}};
    std::vector<Vector3> five = {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}, {5, 5, 5}};
    // A path count through le32, then each path's record as write produced it.
    put("fuzz_spline_binary", "twob.spl", le32(2) + pathRecord(three) + pathRecord(five));
    put("fuzz_spline_binary", "oneb.spl", le32(1) + pathRecord({{7, 8, 9}}));
    put("fuzz_spline_binary", "nanb.spl", le32(2) + pathRecord({{std::nanf(""), 0, 0}}) + pathRecord({{1, 2, 3}}));

    // 24-bit BMP rows pad to a multiple of four bytes: widths 1 to 4 give rows of 3, 6, 9 and 12
    // bytes, padded by 1, 2, 3 and 0.
    for (int w : {1, 2, 3, 4}) {
        std::string name = "w" + std::to_string(w) + ".bmp";
        put("fuzz_bmp", name.c_str(), bmp24(w, 2, ramp(w, 2)));
    }

    Bytes raw24 = "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c";
    put("fuzz_tga", "raw24.tga", tga(2, 24, 2, 2, raw24));
    put("fuzz_tga", "raw32.tga", tga(2, 32, 2, 2, raw24 + "\x10\x20\x30\x40"));
    // The explicit length keeps the zero byte, which would otherwise end the literal.
    put("fuzz_tga", "rle24.tga", tga(10, 24, 2, 2, Bytes("\x82\x10\x20\x30\x00\x40\x50\x60", 8)));
    put("fuzz_tga", "rle32.tga", tga(10, 32, 3, 2, Bytes("\x01\x01\x02\x03\x04\x05\x06\x07\x08\x83\x09\x0a\x0b\x0c", 14)));

    // The production's script, and small ones with a mistake of each kind.
    std::string script;
    // Without the file the script stays empty and an empty seed is written.
    if (FILE* f = std::fopen(QUILLON_SOURCE_DIR "/demo/script.txt", "rb")) {
        int c;
        while ((c = std::fgetc(f)) != EOF) script += char(c);
        std::fclose(f);
    }
    put("fuzz_script", "production.txt", script);
    put("fuzz_script", "small.txt",
        "part 0 at 0\npart 1 at 1.5 until part 2\n  set_viewport screen(left 0, right 0.5, bottom 0, top 1)\n"
        "  kel_hypercube \"3F0000FF 2F007F3F 6F00005F 10.0 2.75 1\" progress as cube\n"
        "  track cube shrink sine(offset 0.5, amplitude 0.5, frequency 2) for 4\n"
        "part 2 at 3 # the end\n  fx_blacksmousse \"2\"\n");
    put("fuzz_script", "mistakes.txt",
        "  bg_zclear\npart 1 at 2\npart 0 at 1\npart 1 at 3 until part 9\n  kel_hypercub \"x\" as c\n"
        "  track c shrnk sin(1, 2) for -1\n  track d zoom linear(from 1, to 2) until part 1\n"
        "  set_viewport screen(top_lft)\n  bg_texture \"./data/none.jpg\n  Kel_text \"./data/a.jpg\" progres\r\n");

    // The JPEG writers take a whole path, so the directory is made here rather than through put.
    std::string dir = root + "/fuzz_jpeg";
    mkdir(dir.c_str(), 0755);
    writeJpeg(dir + "/rb.jpg", 2, 2, {255, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 255});
    writeJpeg(dir + "/ramp.jpg", 16, 8, ramp(16, 8));
    writeJpegClaiming(dir + "/claims.jpg", 1024, 1024, true);
    writeJpegClaiming(dir + "/claimsbase.jpg", 1024, 512, false);

    // A pattern's number, then text (fuzz/fuzz_scan_text.cpp).
    const char* texts[] = {"120 0 ./data/a.spl ", "3FFF0000 2FFF7F00 6FFFFF00 10.0 2.75 1", "-1.0 -1.0 800F0F80 ",
                           "1e5x 0x1p-3 nan inf", "1,5 0x 09 -", "a.jpg 16 b.jpg 32"};
    for (size_t k = 0; k < kScanPatternCount; ++k) {
        const std::string name = "p" + std::to_string(k) + ".txt";
        // The first byte is the pattern's number, which fuzz_scan_text reduces modulo
        // kScanPatternCount; texts cycle when there are more patterns than texts.
        put("fuzz_scan_text", name.c_str(), Bytes(1, char(k)) + texts[k % std::size(texts)]);
    }
    return 0;
}
