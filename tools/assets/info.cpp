// quillon-assets info FILE...: one JSON object per line per file, telling
// what the production's own readers make of it. The kind comes from the
// file's extension; a file that fails gets {"file":..,"error":..} and the
// exit status becomes 1.
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/scan_text.h"
#include "modules/Loader3DS/scene3ds.h"
#include "modules/image.h"
#include "modules/picture.h"
#include "modules/spline_path.h"
#include "platform/files.h"
#include "tools/assets/commands.h"

namespace {

// Holds the result of one file: the fields gathered so far, and an error text. When the error is
// not empty, runInfo prints a separate {"file","error"} object and drops those fields.
struct Report {
    JsonLine line;
    std::string error;  // empty when the file was read
};

// Takes the text after the last dot, lowercased. It is empty when there is no dot, or when the
// last dot falls before the last slash: "a.b/c" has its dot at 1 and its slash at 3, so it gives
// "". "Camera.BSPL" gives "bspl".
std::string extensionOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string ext = path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), asciiLower);
    return ext;
}

// Gives eight lowercase hex digits padded with zeros, so 0x1a becomes "0000001a".
std::string hex32(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%08x", value);
    return text;
}

// Writes the values as a JSON array through JsonLine::number, so a value that is not finite
// becomes null.
std::string numbers(const std::vector<double>& values) {
    std::string out = "[";
    for (size_t i = 0; i < values.size(); ++i) out += (i ? "," : "") + JsonLine::number(values[i]);
    return out + "]";
}

void jpeg(const std::string& path, Report& r) {
    RgbPicture* picture = loadJpeg(path.c_str());
    if (!picture) {
        r.error = std::string("not a decodable JPEG: ") + jpegFailure();
        return;
    }
    // The picture keeps its bottom row first; the checksum runs top row first.
    uLong crc = crc32(0L, Z_NULL, 0);
    // The indexing assumes the rows are packed width * 3 bytes apart, with no padding between
    // them.
    size_t rowBytes = size_t(picture->width) * 3;
    // Runs y from height - 1 down to 0, so the stored last row is checksummed first. With a height
    // of 2, row 1 goes first, then row 0.
    for (int32_t y = picture->height - 1; y >= 0; --y)
        crc = crc32(crc, picture->pixels + rowBytes * size_t(y), uInt(rowBytes));
    r.line.field("kind", std::string("jpeg"))
        .field("width", int64_t(picture->width))
        .field("height", int64_t(picture->height))
        .field("crc32", hex32(uint32_t(crc)));
    // Freed only after width and height have been copied into the fields.
    freePicture(picture);
}

// Only "bmp" selects readBmp; any other kind is read as TGA.
void image(const std::string& path, const char* kind, Report& r) {
    // When the open fails, openFile leaves its reason in r.error, and runInfo reports it.
    FILE* stream = platform::openFile(path, platform::OpenMode::Read, &r.error);
    if (!stream) return;
    Image picture;
    ErrorCode result = std::strcmp(kind, "bmp") == 0 ? picture.readBmp(stream) : picture.readTga(stream);
    std::fclose(stream);
    if (result != Ok) {
        // errorText may give null, which becomes "failed". A leading "! " is cut off so the JSON
        // holds just the message.
        const char* text = errorText(result);
        r.error = text ? text : "failed";
        if (r.error.rfind("! ", 0) == 0) r.error.erase(0, 2);
        return;
    }
    // R, G, B, A bytes, array row 0 first.
    std::vector<uint8_t> rgba(size_t(picture.width) * 4);
    uLong crc = crc32(0L, Z_NULL, 0);
    for (int32_t y = 0; y < picture.height; ++y) {
        for (int32_t x = 0; x < picture.width; ++x) {
            uint8_t bgra[4];
            // Each pixel is copied as 4 bytes, then bytes 0 and 2 are swapped before it goes into
            // the checksum.
            std::memcpy(bgra, &picture.pixels[size_t(y) * size_t(picture.width) + size_t(x)], 4);
            uint8_t* out = &rgba[size_t(x) * 4];
            out[0] = bgra[2];
            out[1] = bgra[1];
            out[2] = bgra[0];
            out[3] = bgra[3];
        }
        // The checksum is fed row by row, array row 0 first.
        crc = crc32(crc, rgba.data(), uInt(rgba.size()));
    }
    r.line.field("kind", std::string(kind))
        .field("width", int64_t(picture.width))
        .field("height", int64_t(picture.height))
        .field("crc32", hex32(uint32_t(crc)));
}

void scene(const std::string& path, Report& r) {
    Scene3DS s;
    // All three load flags are true here, so texture coordinates and materials can also be
    // counted.
    if (s.load(path.c_str(), true, true, true) != Ok) {
        r.error = std::string("not a readable 3DS scene: ") + scene3DSFailure();
        return;
    }
    // Stays the JSON literal null when the scene has no vertices.
    std::string bbox = "null";
    if (s.vertexCount() > 0) {
        // Seeded with the first vertex, so the loop starts at 1.
        Vector3 lo = s.positions[0], hi = s.positions[0];
        for (uint32_t i = 1; i < s.vertexCount(); ++i) {
            const Vector3& p = s.positions[i];
            lo = Vector3{std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = Vector3{std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
        // Ordered as min x, y, z, then max x, y, z.
        bbox = numbers({lo.x, lo.y, lo.z, hi.x, hi.y, hi.z});
    }
    r.line.field("kind", std::string("3ds"))
        .field("vertices", int64_t(s.vertexCount()))
        .field("faces", int64_t(s.faceCount()))
        .field("texcoords", int64_t(s.texCoordCount()))
        .field("materials", int64_t(s.materialCount()))
        .raw("bbox", bbox);
}

// The text form holds only numbers and blanks; the binary form starts with
// a 32-bit path count whose upper bytes are zero for any real file. So a
// file whose first 4 KiB are all printable or blank is text.
bool looksBinary(const std::string& path) {
    FILE* file = platform::openFile(path, platform::OpenMode::Read);
    // A file that cannot be opened counts as text, and the text reader then reports why it failed
    // to open.
    if (!file) return false;
    unsigned char head[4096];
    size_t got = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    // Bytes are tested as unsigned char. An empty file reads 0 bytes and counts as text.
    for (size_t i = 0; i < got; ++i)
        if (!std::isprint(head[i]) && !std::isspace(head[i])) return true;
    return false;
}

void spline(const std::string& path, Report& r) {
    bool binary = looksBinary(path);
    // The spline effect's own rule goes by the name: a 'b' or 'B' four
    // characters from the end ("camera.bspl") means the binary form.
    bool namedBinary = path.size() >= 4 && (path[path.size() - 4] == 'b' || path[path.size() - 4] == 'B');
    SplineReadReport report;
    // The reader is chosen by the file's contents, not by its name.
    SplinePathList list = binary ? readSplinePathsBinary(path.c_str(), &report)
                                 : readSplinePathsText(path.c_str(), &report);
    if (!report.opened) {
        r.error = report.openFailure;
        return;
    }
    if (!report.complete) {
        char text[200];
        // Gives the counts when paths were announced or read, or when there are no notes at all.
        // Otherwise the reader's last note stands alone.
        if (report.notes.empty() || list.size() > 0 || report.announced > 0)
            std::snprintf(text, sizeof text, "the %s spline file breaks off: %d paths announced, %d read whole",
                          binary ? "binary" : "text", int(report.announced), int(list.size()));
        else
            std::snprintf(text, sizeof text, "%s", report.notes.back().c_str());
        r.error = text;
        return;
    }
    // Stored as doubles so numbers() can write both arrays.
    std::vector<double> points, lengths;
    for (int32_t i = 0; i < list.size(); ++i) {
        points.push_back(list[i]->pointCount());
        lengths.push_back(list[i]->totalLength());
    }
    r.line.field("kind", std::string("spline"))
        .field("form", std::string(binary ? "binary" : "text"))
        .field("paths", int64_t(list.size()))
        .raw("points", numbers(points))
        .raw("lengths", numbers(lengths));
    // These optional fields appear only when they are nonzero.
    if (report.empty > 0) r.line.field("empty", int64_t(report.empty));
    if (report.notFinite > 0) r.line.field("not_finite", int64_t(report.notFinite));
    // Warns when the content and the name rule disagree.
    if (namedBinary != binary)
        r.line.field("warning", std::string("the spline effect would read this file as ") +
                                    (namedBinary ? "binary" : "text") + " by its name");
}

}  // namespace

// Each operand gets its own line, and a failed file does not stop the ones after it.
int runInfo(const Operands& operands, const CommandLine& line) {
    if (operands.empty()) return line.usageError("info needs at least one FILE");
    bool anyFailed = false;
    for (const std::string& path : operands) {
        Report r;
        r.line.field("file", path);
        std::string ext = extensionOf(path);
        // Only a regular file is read: a FIFO or a device is refused at once.
        FILE* probe = platform::openFile(path, platform::OpenMode::Read, &r.error);
        if (probe) {
            std::fclose(probe);
            if (ext == "jpg" || ext == "jpeg") jpeg(path, r);
            else if (ext == "bmp" || ext == "tga") image(path, ext.c_str(), r);
            else if (ext == "3ds") scene(path, r);
            else if (ext.size() >= 3 && ext.compare(ext.size() - 3, 3, "spl") == 0) spline(path, r);  // .spl, .bspl
            else r.error = "unknown kind of file (known: .jpg, .jpeg, .bmp, .tga, .3ds, .spl)";
        }
        if (!r.error.empty()) {
            JsonLine failed;
            failed.field("file", path).field("error", r.error);
            std::printf("%s\n", failed.text().c_str());
            anyFailed = true;
        } else {
            std::printf("%s\n", r.line.text().c_str());
        }
        // Flushed per file, so each line appears as soon as that file is done.
        std::fflush(stdout);
    }
    return anyFailed ? 1 : 0;
}
