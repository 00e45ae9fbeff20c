// JPEG pictures through libjpeg-turbo's classic API, and textures from them.
//
// The library's fatal errors come back here through a non-local jump, so a
// broken file gives no picture instead of ending the process. Its warnings
// about the data (a file cut short, corrupt data it would step over, drawing
// grey where the picture is lost) end the decoding the same way: a damaged
// file is a broken picture, named with the library's reason, not a picture
// half grey. Only warnings about header details that leave every pixel
// intact are stepped over. Reasons are handed to the caller (jpegFailure,
// the log's file note) rather than printed by the library unnamed. A
// picture larger than kMaxPicturePixels is refused before anything is
// allocated for it: a few bytes of header can claim gigapixels. So is one
// whose coded data is too short for the blocks its header announces. A
// progressive file is refused once it starts scan kMaxJpegScans + 1: each
// scan is a pass over the whole picture, so a small file of many tiny scans
// would otherwise cost its scan count times its pixels.
#include "modules/picture.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include <jpeglib.h>
// After jpeglib.h: the library's message codes.
#include <jerror.h>

#include "platform/files.h"
#include "platform/opengl.h"

namespace {

char lastFailure[JMSG_LENGTH_MAX] = "";

void setFailure(const char* text) {
    std::snprintf(lastFailure, sizeof lastFailure, "%s", text);
}

struct ErrorManager {
    jpeg_error_mgr standard;  // first, so the library's pointer is ours too
    jmp_buf recovery;
};

struct ProgressWatch {
    jpeg_progress_mgr standard;  // first, so the library's pointer is ours too
    ErrorManager* errors = nullptr;
};

// Called by the library as it works through the input; the scan it is on
// is known here before that scan is decoded.
void watchProgress(j_common_ptr info) {
    ProgressWatch* watch = reinterpret_cast<ProgressWatch*>(info->progress);
    int scan = reinterpret_cast<j_decompress_ptr>(info)->input_scan_number;
    if (scan > kMaxJpegScans) {
        std::snprintf(lastFailure, sizeof lastFailure,
                      "more than %d progressive scans (each one is a pass over the whole picture)", kMaxJpegScans);
        longjmp(watch->errors->recovery, 1);
    }
}

[[noreturn]] void fatalError(j_common_ptr info) {
    ErrorManager* manager = reinterpret_cast<ErrorManager*>(info->err);
    char text[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, text);
    setFailure(text);
    (*info->err->output_message)(info);
    longjmp(manager->recovery, 1);
}

// The library's message output: the reason goes to whoever names the file.
void keepMessage(j_common_ptr) {}

// Warnings that say nothing of the pixels.
bool harmless(int code) { return code == JWRN_ADOBE_XFORM || code == JWRN_JFIF_MAJOR || code == JWRN_BOGUS_ICC; }

// Level -1 is a warning, about damaged data unless harmless: the file is
// broken. Higher levels are trace messages, which go nowhere.
void emitMessage(j_common_ptr info, int level) {
    if (level >= 0 || harmless(info->err->msg_code)) return;
    ++info->err->num_warnings;
    fatalError(info);
}

// The path without the trailing blanks the script leaves on some names.
std::string fileNameOf(const char* path) {
    std::string name = path ? path : "";
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}

// Whether the coded data after the header can describe every 8x8 block the
// header announces. Huffman coding spends at least one bit on each block of
// each component (its DC code, in the first scan that reaches it), so a file
// with less data is missing blocks: a few hundred bytes that announce 8192 x
// 8192 would otherwise cost the whole picture's memory (and, progressive,
// as much again in coefficients) to show grey. Arithmetic coding can spend
// less than a bit on a block; pictures so coded are held to the same bound,
// which only a huge flat picture in a tiny file fails.
bool holdsItsBlocks(jpeg_decompress_struct& info, FILE* file, long fileBytes) {
    const long read = std::ftell(file);
    if (fileBytes < 0 || read < 0) return true;  // a length it cannot tell: decoding stops where the data ends
    const long header = read - long(info.src->bytes_in_buffer);
    const int64_t data = int64_t(fileBytes) - int64_t(header);
    int64_t blocks = 0;
    for (int i = 0; i < info.num_components; ++i)
        blocks += int64_t(info.comp_info[i].width_in_blocks) * int64_t(info.comp_info[i].height_in_blocks);
    if (data * 8 >= blocks) return true;
    std::snprintf(lastFailure, sizeof lastFailure,
                  "a picture of %u x %u pixels needs at least %lld bytes of coded data; the file holds %lld after "
                  "its header",
                  unsigned(info.image_width), unsigned(info.image_height), (long long)((blocks + 7) / 8),
                  (long long)data);
    return false;
}

// Everything that a setjmp may return past lives here, outside the frame of
// the function that calls setjmp.
struct Decode {
    jpeg_decompress_struct info;
    ErrorManager errors;
    ProgressWatch progress;
    FILE* file = nullptr;
    RgbPicture* picture = nullptr;
    JSAMPROW* rows = nullptr;
    bool created = false;

    void release() {
        if (created) jpeg_destroy_decompress(&info);
        created = false;
        if (file) std::fclose(file);
        file = nullptr;
        std::free(rows);
        rows = nullptr;
    }
    void dropPicture() {
        freePicture(picture);
        picture = nullptr;
    }
};

// The decoding itself; false when anything failed. Kept free of objects
// with destructors, since a library error jumps back into it.
bool decode(Decode& d, int64_t maxPixels) {
    d.info.err = jpeg_std_error(&d.errors.standard);
    d.errors.standard.error_exit = fatalError;
    d.errors.standard.emit_message = emitMessage;
    d.errors.standard.output_message = keepMessage;
    if (setjmp(d.errors.recovery)) return false;
    jpeg_create_decompress(&d.info);
    d.created = true;
    d.progress.standard.progress_monitor = watchProgress;
    d.progress.errors = &d.errors;
    d.info.progress = &d.progress.standard;
    const long fileBytes = std::fseek(d.file, 0, SEEK_END) == 0 ? std::ftell(d.file) : -1;
    std::rewind(d.file);
    jpeg_stdio_src(&d.info, d.file);
    jpeg_read_header(&d.info, TRUE);
    d.info.out_color_space = JCS_RGB;
    jpeg_calc_output_dimensions(&d.info);
    int64_t width = d.info.output_width;
    int64_t height = d.info.output_height;
    if (width <= 0 || height <= 0 || width * height > maxPixels) {
        std::snprintf(lastFailure, sizeof lastFailure, "a picture of %lld x %lld pixels is beyond the bound of %lld",
                      (long long)width, (long long)height, (long long)maxPixels);
        return false;
    }
    if (!holdsItsBlocks(d.info, d.file, fileBytes)) return false;
    jpeg_start_decompress(&d.info);
    if (d.info.output_components != 3 || int64_t(d.info.output_width) != width ||
        int64_t(d.info.output_height) != height) {
        setFailure("the picture does not decode to RGB");
        return false;
    }

    d.picture = new (std::nothrow) RgbPicture;
    if (!d.picture) return false;
    size_t rowBytes = size_t(width) * 3;
    d.picture->width = int32_t(width);
    d.picture->height = int32_t(height);
    d.picture->pixels = static_cast<uint8_t*>(std::malloc(rowBytes * size_t(height)));
    d.rows = static_cast<JSAMPROW*>(std::malloc(sizeof(JSAMPROW) * size_t(height)));
    if (!d.picture->pixels || !d.rows) {
        setFailure("not enough memory");
        return false;
    }
    for (int64_t i = 0; i < height; ++i) d.rows[i] = d.picture->pixels + rowBytes * size_t(i);

    // The first decoded line, the top of the picture, lands in the last row.
    while (d.info.output_scanline < d.info.output_height) {
        JSAMPROW row = d.rows[height - 1 - int64_t(d.info.output_scanline)];
        // The stdio source never suspends; a read that makes no progress is a
        // broken stream, not a reason to spin.
        if (jpeg_read_scanlines(&d.info, &row, 1) != 1) {
            setFailure("the decoder stopped before the last row");
            return false;
        }
    }
    jpeg_finish_decompress(&d.info);
    return true;
}

}  // namespace

RgbPicture* loadJpeg(const char* path) { return loadJpeg(path, kMaxPicturePixels); }

RgbPicture* loadJpeg(const char* path, int64_t maxPixels) {
    std::string name = fileNameOf(path);
    lastFailure[0] = '\0';
    Decode* d = new (std::nothrow) Decode;
    if (!d) {
        setFailure("not enough memory");
        return nullptr;
    }
    std::string why;
    d->file = platform::openFile(name, platform::OpenMode::Read, &why);
    if (!d->file) {
        int saved = errno;
        setFailure(why.c_str());
        noteFileFailure(name.c_str(), lastFailure);
        delete d;
        errno = saved;
        return nullptr;
    }
    bool ok = decode(*d, maxPixels);
    d->release();
    if (!ok) {
        d->dropPicture();
        noteFileFailure(name.c_str(), lastFailure[0] ? lastFailure : "not a decodable JPEG");
    }
    RgbPicture* picture = d->picture;
    delete d;
    return picture;
}

const char* jpegFailure() { return lastFailure; }

void freePicture(RgbPicture* picture) {
    if (!picture) return;
    std::free(picture->pixels);
    delete picture;
}

ErrorCode loadTexture(const char* path, uint32_t* texture) {
    std::string name = fileNameOf(path);
    std::string why;
    FILE* probe = platform::openFile(name, platform::OpenMode::Read, &why);
    if (!probe) {
        int saved = errno;
        noteFileFailure(name.c_str(), why.c_str());
        setErrorTextf("the \"%s\" file", path ? path : "");
        errno = saved;  // the IoError text tells why the open failed
        return IoError;
    }
    std::fclose(probe);

    // Decoded before a texture name exists: a file that does not decode
    // leaves no name behind and uploads nothing.
    RgbPicture* picture = loadJpeg(name.c_str());
    if (!picture) return Failed;

    GLuint name32 = 0;
    glGenTextures(1, &name32);
    glBindTexture(GL_TEXTURE_2D, name32);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);

    // The rows are packed (3 × width bytes); with GL's default alignment of 4
    // a width that is not a multiple of 4 would make GL read past the end of
    // the array and shear the picture.
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    while (glGetError() != GL_NO_ERROR) {
    }
    glTexImage2D(GL_TEXTURE_2D, 0, 3, picture->width, picture->height, 0, GL_RGB, GL_UNSIGNED_BYTE,
                 picture->pixels);
    GLenum uploadError = glGetError();
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    int32_t width = picture->width, height = picture->height;
    freePicture(picture);
    if (uploadError != GL_NO_ERROR) {
        // A size the GL does not take as a texture.
        glDeleteTextures(1, &name32);
        char reason[96];
        std::snprintf(reason, sizeof reason, "OpenGL takes no texture of %d x %d pixels", int(width), int(height));
        noteFileFailure(name.c_str(), reason);
        return OpenGlError;
    }
    *texture = name32;
    return Ok;
}
