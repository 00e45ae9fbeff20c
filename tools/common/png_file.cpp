// The tools' PNG writer (png_file.h) on libpng: the picture is encoded into
// memory, then written in one piece.
#include "tools/common/png_file.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace {

// This is libpng's write callback. It appends the encoded bytes to the vector registered through
// png_set_write_fn.
void appendBytes(png_structp png, png_bytep data, png_size_t size) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}

// No flush is needed because everything goes to memory.
void noFlush(png_structp) {}

// libpng's errors come back through a jump to encode's recovery point.
void onError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
// Warnings are dropped; only errors abort encoding.
void onWarning(png_structp, png_const_charp) {}

// Kept free of objects with destructors: an error jumps back into it.
bool encode(png_structp png, png_infop info, int width, int height, int channels, const uint8_t* pixels,
            std::vector<uint8_t>* out) {
    // setjmp returns nonzero when onError jumps back here, and encode then reports false. Any
    // partial output is cleared by encodePng.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, out, appendBytes, noFlush);
    // Each channel has 8 bits; 4 channels are written as RGBA and 3 as RGB.
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8,
                 channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const size_t row = size_t(width) * size_t(channels);
    // Rows are width*channels bytes apart; a 640-pixel RGB row is 1920 bytes.
    for (int y = 0; y < height; ++y) png_write_row(png, pixels + row * size_t(y));
    png_write_end(png, info);
    return true;
}

}  // namespace

std::vector<uint8_t> encodePng(int width, int height, PngPixels format, const std::vector<uint8_t>& pixels) {
    const int channels = format == PngPixels::Rgba ? 4 : 3;
    // The size is checked by dividing, which cannot overflow the way width*height*channels could.
    // A 2x2 RGB picture needs 12 bytes; with 11 bytes, 11/2/3 gives 1, which is less than 2, so
    // the result is empty. Extra bytes are ignored.
    if (width <= 0 || height <= 0 || pixels.size() / size_t(width) / size_t(channels) < size_t(height)) return {};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    if (!png) return {};
    png_infop info = png_create_info_struct(png);
    std::vector<uint8_t> out;
    const bool ok = info && encode(png, info, width, height, channels, pixels.data(), &out);
    // The write struct is destroyed on every path once created, including when info could not be
    // made.
    png_destroy_write_struct(&png, info ? &info : nullptr);
    if (!ok) out.clear();
    return out;
}

bool writePng(const std::string& path, int width, int height, PngPixels format,
              const std::vector<uint8_t>& pixels, std::string& error) {
    std::vector<uint8_t> bytes = encodePng(width, height, format, pixels);
    if (bytes.empty()) {
        error = path + ": cannot encode a " + std::to_string(width) + "x" + std::to_string(height) + " picture";
        return false;
    }
    const std::string temporary = path + ".part";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // errno is saved right after fwrite because fclose could change it.
    int savedErrno = errno;
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    // The rename happens only when every byte was written and the close succeeded.
    if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        // On any failure the temporary file goes and the file at path is left untouched.
        std::remove(temporary.c_str());
        error = path + ": " + std::strerror(savedErrno);
    }
    return ok;
}
