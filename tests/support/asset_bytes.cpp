// Writers of asset bytes for the tests and the fuzz seeds.
#include "tests/support/asset_bytes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

namespace test {

// Low byte first, and le16 keeps only the low 16 bits of v: le16(0x4D4D) gives 4D 4D, and le32(6)
// gives 06 00 00 00.
Bytes le16(uint32_t v) { return Bytes{char(v & 0xFF), char((v >> 8) & 0xFF)}; }
Bytes le32(uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); }
// memcpy takes the float's bit pattern, which is then written as a little-endian 32-bit word.
Bytes f32(float v) {
    uint32_t w;
    std::memcpy(&w, &v, 4);
    return le32(w);
}
// The NUL is appended by hand, since the std::string's own terminator is not part of its contents.
Bytes cstr(const std::string& s) { return s + Bytes(1, '\0'); }
// The length counts the 2-byte id and the 4-byte length as well: empty content gives 6. Nesting
// calls builds the chunk tree.
Bytes chunk(uint16_t id, const Bytes& content) { return le16(id) + le32(uint32_t(content.size() + 6)) + content; }

Bytes bmp24(int width, int height, const std::vector<uint8_t>& rgb) {
    // Rows are padded to a multiple of 4 bytes: width 3 gives 9 bytes, rounded up to 12.
    int rowBytes = (width * 3 + 3) & ~3;
    Bytes pixels;
    // A BMP with a positive height stores the bottom row first, so y runs from the last row up,
    // and each pixel is written in blue, green, red order.
    for (int y = height - 1; y >= 0; --y) {
        Bytes row;
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = &rgb[size_t(3 * (y * width + x))];
            row += char(p[2]);
            row += char(p[1]);
            row += char(p[0]);
        }
        // Zero bytes fill the row out to its padded length.
        row.resize(size_t(rowBytes), '\0');
        pixels += row;
    }
    // A 40-byte info header: size, width, height, one plane, 24 bits, no compression, image size,
    // two resolution fields, and zero palette counts.
    Bytes info = le32(40) + le32(uint32_t(width)) + le32(uint32_t(height)) + le16(1) + le16(24) + le32(0) +
                 le32(uint32_t(pixels.size())) + le32(2835) + le32(2835) + le32(0) + le32(0);
    // A 14-byte file header: "BM", total size, two reserved words, and a pixel offset of 54 (14 +
    // 40).
    Bytes file = Bytes("BM") + le32(uint32_t(54 + pixels.size())) + le16(0) + le16(0) + le32(54);
    return file + info + pixels;
}

// Only the header's colour-map type field is set from colourMapType; no map bytes are added, so
// any map must come in payload.
Bytes tga(int type, int depth, int width, int height, const Bytes& payload, int colourMapType, int descriptor) {
    Bytes h;
    h += char(0);              // image ID length
    h += char(colourMapType);  // colour map type
    h += char(type);
    h += le16(0) + le16(0);  // colour map first entry, length
    h += char(0);            // colour map entry size
    h += le16(0) + le16(0);  // origin
    h += le16(uint32_t(width)) + le16(uint32_t(height));
    h += char(depth);
    h += char(descriptor);
    return h + payload;
}

bool writeBytes(const std::string& path, const Bytes& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose's result counts too, since buffered bytes are only written out there.
    return std::fclose(f) == 0 && ok;
}

bool writeJpeg(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    // With the standard error manager a libjpeg error exits the process instead of returning
    // false.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, f);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // jpeg_set_defaults reads in_color_space, so it must come after it, and the quality after the
    // defaults.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    // Sampling factors of 1 on every component undo the default chroma subsampling, so each pixel
    // keeps its own colour.
    for (int i = 0; i < info.num_components; ++i) {
        info.comp_info[i].h_samp_factor = 1;
        info.comp_info[i].v_samp_factor = 1;
    }
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // next_scanline indexes rgb, whose top-first row order is the order libjpeg writes. The
        // cast only drops const; libjpeg reads the row.
        JSAMPROW row = const_cast<JSAMPROW>(&rgb[size_t(info.next_scanline) * size_t(width) * 3]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return std::fclose(f) == 0;
}

// Each entry holds one component, component 0, Ss, Se, Ah and Al. First a DC scan at Al 10, then
// for each of the 63 AC coefficients a first scan at Al 10 and ten refinements down to Al 0: 1 +
// 63 × 11 = 694 scans.
bool writeProgressiveJpeg(const std::string& path, int width, int height, int scans) {
    std::vector<jpeg_scan_info> script;
    script.push_back({1, {0}, 0, 0, 0, 10});
    for (int k = 1; k <= 63; ++k) {
        script.push_back({1, {0}, k, k, 0, 10});
        for (int al = 9; al >= 0; --al) script.push_back({1, {0}, k, k, al + 1, al});
    }
    // A count outside 1..694 is refused before any file is opened.
    if (scans < 1 || size_t(scans) > script.size()) return false;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, f);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 1;
    info.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    // The script is set after jpeg_set_defaults, which clears it. num_scans uses only the first
    // `scans` entries.
    info.scan_info = script.data();
    info.num_scans = scans;
    jpeg_start_compress(&info, TRUE);
    // Every row is flat grey 128.
    std::vector<uint8_t> row(size_t(width), 128);
    while (info.next_scanline < info.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&info, &r, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return std::fclose(f) == 0;
}

// Compresses a real 32x32 picture into a buffer that jpeg_mem_dest allocates. The bytes are copied
// out and the buffer is released with free.
bool writeJpegClaiming(const std::string& path, int width, int height, bool progressive) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = 32;
    info.image_height = 32;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    if (progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(32 * 3);
    while (info.next_scanline < info.image_height) {
        // A varying pattern, i*7 + line*5 taken modulo 256, so the picture is not flat.
        for (size_t i = 0; i < row.size(); ++i) row[i] = uint8_t(i * 7 + info.next_scanline * 5);
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&info, &r, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    Bytes bytes(reinterpret_cast<char*>(buffer), size);
    std::free(buffer);
    // The frame header (SOF0 or SOF2): marker, length, precision, height, width.
    size_t sof = bytes.find(progressive ? "\xFF\xC2" : "\xFF\xC0");
    if (sof == Bytes::npos) return false;
    bytes[sof + 5] = char(height >> 8);
    bytes[sof + 6] = char(height & 0xFF);
    bytes[sof + 7] = char(width >> 8);
    bytes[sof + 8] = char(width & 0xFF);
    return writeBytes(path, bytes);
}

Bytes quad3ds() {
    // A vertex count, then x, y, z floats for each corner.
    Bytes vertices = le16(4);
    const float corners[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (auto& c : corners) vertices += f32(c[0]) + f32(c[1]) + f32(c[2]);
    // A group naming the material "red" and listing its 2 faces, 0 and 1.
    Bytes group = cstr("red") + le16(2) + le16(0) + le16(1);
    // A face count, then three vertex indices and a flags word for each triangle, followed by the
    // group chunk nested inside.
    Bytes faces = le16(2) + le16(0) + le16(1) + le16(2) + le16(7) + le16(0) + le16(2) + le16(3) + le16(7) +
                  chunk(0x4130, group);
    Bytes mapping = le16(4);
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (auto& t : uv) mapping += f32(t[0]) + f32(t[1]);
    Bytes mesh = chunk(0x4100, chunk(0x4110, vertices) + chunk(0x4120, faces) + chunk(0x4140, mapping));
    Bytes material = chunk(0xAFFF, chunk(0xA000, cstr("red")) +
                                       chunk(0xA020, chunk(0x0011, Bytes{char(255), char(0), char(0)})) +
                                       chunk(0xA200, chunk(0xA300, cstr("red.jpg"))));
    // The outermost chunk holds one chunk with the material, then a named object "quad" holding
    // the mesh.
    return chunk(0x4D4D, chunk(0x3D3D, material + chunk(0x4000, cstr("quad") + mesh)));
}

}  // namespace test
